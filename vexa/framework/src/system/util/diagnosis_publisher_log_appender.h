// Makes log records visible to remote diagnosis clients: publishes every record it accepts on a
// topic of the topic manager "diagnosis" and registers that topic with the diagnosis manager, so
// clients can subscribe to it through the diagnosis commands (even before the first record).
#pragma once

#include <string>

#include "system/util/log_appender.h"

namespace vexa::system::util {

class DiagnosisPublisherLogAppender : public LogAppender {
public:
    // Registers the topic (replacing an earlier registration of the name) and creates it. The
    // registration and the topic outlive the appender.
    DiagnosisPublisherLogAppender(const std::string& topic, LogLevel level);
    ~DiagnosisPublisherLogAppender() override;

    const std::string& getTopic() const { return topic_; }

protected:
    // Builds and publishes a message only while someone is subscribed.
    void append_(const boost::shared_ptr<const LogData>& record) override;

private:
    const std::string topic_;
};

}  // namespace vexa::system::util
