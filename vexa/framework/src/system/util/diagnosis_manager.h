// The server side of the diagnosis command channel: one process-wide table from command names to
// handlers, each taking the command's JSON arguments and returning a reply in the diagnosis
// envelope. Six built-in commands let a remote client subscribe to the topics of the topic manager
// "diagnosis", read them, acknowledge what it read and unsubscribe. Whatever transport carries the
// commands passes the name and "args" to handleCommand and sends back what it returns.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/once.hpp>
#include <boost/unordered_map.hpp>

#include "message/topic_manager.h"
#include "system/util/diagnosis_subscription.h"

namespace Json {
class Value;
}

namespace vexa::system::util {

// Lock order: the manager's mutex, then the topic manager's, then a topic's, then a subscription's.
// The manager never logs while it holds its mutex: logging takes the log manager's lock, which a
// log configuration may hold while it makes publishers that register their topics here.
class DiagnosisManager {
public:
    using CommandHandler =
        boost::function<Json::Value(const std::string& command, const Json::Value& args)>;

    // The process-wide manager, made on first use.
    static boost::shared_ptr<DiagnosisManager> sharedManager();

    // Empty tables, the topic manager "diagnosis" and the six built-in commands.
    DiagnosisManager();
    ~DiagnosisManager();
    DiagnosisManager(const DiagnosisManager&) = delete;
    DiagnosisManager& operator=(const DiagnosisManager&) = delete;

    // Replaces a handler registered earlier under the name (built-in ones included).
    void registerCommand(const std::string& name, CommandHandler handler);
    void unregisterCommand(const std::string& name);
    // The handler's reply; "not_found" for an unknown command and "server_internal_error" when
    // the handler throws. Never throws.
    Json::Value handleCommand(const std::string& command, const Json::Value& args);

    // Makes the topic name subscribable for payload T, replacing an earlier registration of the
    // name (subscriptions made through it stay).
    template <typename T>
    void registerTopic(const std::string& topic) {
        registerFactory_(topic, boost::make_shared<DiagnosisSubscriptionFactory<T>>());
    }

private:
    static void createSharedManager_();

    void registerFactory_(const std::string& topic,
                          boost::shared_ptr<IDiagnosisSubscriptionFactory> factory);
    boost::shared_ptr<IDiagnosisSubscription> safeFindSubscription_(int32_t id) const;
    // 100 ms when the client named no time-out; otherwise its value within 0..100, so that no
    // command blocks its transport for long.
    int resolveTimeoutInMs_(const boost::optional<int>& timeoutInMs) const;

    Json::Value subscribeCommand_(const std::string& command, const Json::Value& args);
    Json::Value unsubscribeCommand_(const std::string& command, const Json::Value& args);
    Json::Value readCommand_(const std::string& command, const Json::Value& args);
    Json::Value resumableSubscribeCommand_(const std::string& command, const Json::Value& args);
    Json::Value resumableReadCommand_(const std::string& command, const Json::Value& args);
    Json::Value resumableAckCommand_(const std::string& command, const Json::Value& args);

    mutable boost::mutex mutex_;
    boost::unordered_map<std::string, CommandHandler> commands_;
    boost::shared_ptr<message::TopicManager> topicManager_;
    // Ids are 0, 1, 2, ... and never reused.
    int32_t nextSubscriptionId_;
    std::map<int32_t, boost::shared_ptr<IDiagnosisSubscription>> subscriptions_;
    std::map<std::string, boost::shared_ptr<IDiagnosisSubscriptionFactory>> factories_;
};

}  // namespace vexa::system::util
