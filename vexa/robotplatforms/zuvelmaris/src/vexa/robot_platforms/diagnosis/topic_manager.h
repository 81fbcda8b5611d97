// Topics of the controller's diagnosis channel as typed calls: subscribe to a topic, read from a
// subscription, unsubscribe, and the resumable variants with sequence numbers and
// acknowledgements. Every call is one diagnosis command through the provider and blocks for at
// most its wait (1000 ms for unsubscribing, 3000 ms otherwise). Always created as a shared object:
// each RemoteSubscription opened through it keeps it alive. It has no state of its own, so calls
// may run on several threads at once.
#pragma once

#include <cstdint>
#include <string>

#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/smart_ptr/enable_shared_from_this.hpp>

#include "message/subscription_options.h"
#include "system/util/diagnosis_message/subscription_messages.h"

namespace Json {
class Value;
}

namespace vexa::features {
class DiagnosisProvider;
}

namespace vexa::robot_platforms::diagnosis {

// How long the controller may wait for messages before it answers a read; unset, the controller's
// own default. Sent only when set.
struct SubscriptionReadOption {
    boost::optional<std::int32_t> timeoutInMs;
};

constexpr unsigned int kTopicCommandTimeoutMs = 3000;
constexpr unsigned int kUnsubscribeTimeoutMs = 1000;

class TopicManager : public boost::enable_shared_from_this<TopicManager> {
public:
    typedef system::util::diagnosis_message::ResumableSubscribeRequest ResumableSubscribeRequest;
    typedef system::util::diagnosis_message::ResumableSubscribeResponse ResumableSubscribeResponse;
    typedef system::util::diagnosis_message::ResumableReadRequest ResumableReadRequest;
    typedef system::util::diagnosis_message::ResumableAckRequest ResumableAckRequest;

    explicit TopicManager(boost::shared_ptr<features::DiagnosisProvider> provider);
    ~TopicManager();

    // The controller's id for the new subscription; 0 when the reply names none.
    int subscribe_(const std::string& topic, const message::SubscriptionOptions& options);
    // One message, or all queued messages: `out` becomes the reply, which must be a JSON array
    // (else ParseInvalidException "parse invalid" and `out` stays as it was).
    void read_(int subscriptionId, Json::Value& out, const SubscriptionReadOption& option);
    void readAll_(int subscriptionId, Json::Value& out, const SubscriptionReadOption& option);
    // The reply's content is not looked at.
    void unsubscribe_(int subscriptionId);

    void resumableSubscribe_(const ResumableSubscribeRequest& request,
                             ResumableSubscribeResponse& response);
    // The request goes out with `subscriptionId` in place of its own; `out` becomes the reply
    // unchecked.
    void resumableRead_(int subscriptionId, const ResumableReadRequest& request, Json::Value& out);
    void resumableAck_(int subscriptionId, const ResumableAckRequest& request, Json::Value& out);
    // Acknowledges up to ackSeqNum (0 or less only keeps the subscription alive) and returns the
    // server's last acknowledged number.
    std::int64_t resumableUpdateAck_(int subscriptionId, std::int64_t ackSeqNum);

    static int sfGetSubscriptionId_(const ResumableSubscribeResponse& response);
    static const std::string& sfGetSubscriptionUuidString_(
        const ResumableSubscribeResponse& response);
    static const message::SubscriptionOptions& sfGetSubscriptionOptions_(
        const ResumableSubscribeResponse& response);

private:
    void read_(int subscriptionId, bool readMultipleMessages, Json::Value& out,
               const SubscriptionReadOption& option);

    const boost::shared_ptr<features::DiagnosisProvider> provider_;
};

}  // namespace vexa::robot_platforms::diagnosis
