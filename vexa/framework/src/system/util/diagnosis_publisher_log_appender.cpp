/*
 * Publishes each accepted log record as a timestamped message on a named topic of the "diagnosis"
 * topic manager. The constructor registers the topic with the diagnosis manager and creates it at
 * once. Each append looks the topic up by name again, skips it when nobody is subscribed, and
 * otherwise publishes the record's source, level and message.
 */
#include "system/util/diagnosis_publisher_log_appender.h"

#include "message/topic_manager.h"
#include "system/serialization/diagnosis_log_data_json.h"
#include "system/util/diagnosis_manager.h"
#include "system/util/time_utils.h"

namespace vexa::system::util {

namespace {

// Both the constructor and append_ reach the topic through this manager.
const char* const kDiagnosisTopicManager = "diagnosis";

// Returns the topic of that name, creating it when it does not exist.
message::Topic<diagnosis::LogData>& topic_named(const std::string& topic) {
    return message::TopicManager::managerFor(kDiagnosisTopicManager)
        ->getOrCreateTopic<diagnosis::LogData>(topic);
}

}  // namespace

DiagnosisPublisherLogAppender::DiagnosisPublisherLogAppender(const std::string& topic,
                                                             LogLevel level)
    : LogAppender(level), topic_(topic) {
    DiagnosisManager::sharedManager()->registerTopic<diagnosis::LogData>(topic_);
    topic_named(topic_);
}

DiagnosisPublisherLogAppender::~DiagnosisPublisherLogAppender() = default;

void DiagnosisPublisherLogAppender::append_(const boost::shared_ptr<const LogData>& record) {
    // Looked up every time: a topic of another payload type under the name replaces ours.
    message::Topic<diagnosis::LogData>& topic = topic_named(topic_);
    if (topic.getSubscriptionCount() == 0) {
        return;
    }
    // The stamp is the publish time in milliseconds, not the record's own time text, which is not
    // carried.
    const message::Message<diagnosis::LogData> message(
        static_cast<uint64_t>(high_resolution_clock::get_time_in_ms()),
        diagnosis::LogData{record->getSource(), record->getLogLevel(), record->getMessage()});
    topic.publish(message);
}

}  // namespace vexa::system::util
