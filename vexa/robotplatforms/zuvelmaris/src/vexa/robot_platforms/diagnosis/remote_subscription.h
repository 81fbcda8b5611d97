// One subscription opened on the controller's diagnosis channel: reads its queued messages as
// typed records and closes it on the controller when destroyed. A subscription is closed (no
// manager, id 0) or open; it opens only by construction with a manager or by swapping fields with
// an open one. Reads and closing of one subscription follow one another under its mutex.
//
// The member definitions are in remote_subscription_impl.h; the library instantiates the one
// payload it uses (system events) in remote_subscription.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "message/message.h"
#include "message/subscription_options.h"

namespace vexa::core {
struct DiagnosisInfoInternalSystemEvent;
}

namespace vexa::robot_platforms::diagnosis {

class TopicManager;
struct SubscriptionReadOption;

template <class T>
class RemoteSubscription {
public:
    // Closed.
    RemoteSubscription();
    // Open on the controller under `subscriptionId`.
    RemoteSubscription(boost::shared_ptr<TopicManager> manager, int subscriptionId,
                       const message::SubscriptionOptions& options, const std::string& uuid);
    // Closes the subscription on the controller; a failed close is forgotten. Never throws.
    ~RemoteSubscription();

    RemoteSubscription(const RemoteSubscription&) = delete;
    RemoteSubscription& operator=(const RemoteSubscription&) = delete;

    // Replaces `out` with the queued messages, in the order of the reply. Sends nothing and leaves
    // `out` as it was when closed; every failure of the command reaches the caller, with `out`
    // unchanged.
    void readAll(std::vector<message::Message<T>>& out, const SubscriptionReadOption& option);

    bool isSubscribed() const;
    // Closes the subscription on the controller. When the command fails it throws and the
    // subscription stays open, so a later close sends the id again.
    void unsubscribe();
    // Exchanges every field with `other`, both locked.
    void swap(RemoteSubscription& other);

private:
    mutable boost::mutex mutex_;
    boost::shared_ptr<TopicManager> manager_;
    std::int32_t subscriptionId_;
    message::SubscriptionOptions options_;
    // With qos resumable_mode, closing only refreshes the controller's subscription so that it can
    // be resumed later. Nothing in the kit sets it.
    bool resumable_;
    boost::shared_ptr<const std::string> uuid_;
};

extern template class RemoteSubscription<core::DiagnosisInfoInternalSystemEvent>;

}  // namespace vexa::robot_platforms::diagnosis
