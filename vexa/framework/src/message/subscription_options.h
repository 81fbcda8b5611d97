// How a subscription wants its topic's messages, and how long it may stay unused before the topic
// retires it.
#pragma once

#include <cstdint>

namespace vexa::message {

enum SubscriptionQos : int32_t {
    // A read returns only the newest message not yet seen; the subscription keeps no history.
    at_most_once = 0,
    // Reads return every kept message in sequence order; unread messages stay kept.
    at_least_once = 1,
    // The same as at_least_once for the topic.
    exact_once = 2,
    // Kept like at_least_once, but only acknowledgements move the last read number.
    resumable_mode = 3,
};

struct SubscriptionOptions {
    SubscriptionQos qos = at_most_once;
    // A subscription idle for longer than this is retired at the next publish.
    int32_t timeoutInSeconds = 30;

    bool operator==(const SubscriptionOptions& other) const {
        return qos == other.qos && timeoutInSeconds == other.timeoutInSeconds;
    }
    bool operator!=(const SubscriptionOptions& other) const { return !(*this == other); }
};

}  // namespace vexa::message
