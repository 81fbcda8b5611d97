// Arguments and replies of the diagnosis channel's six subscription commands ("topic/subscribe",
// "subscription/read", the resumable commands ...). Plain records; the resumable ones start from
// -1 numbers meaning "none".
#pragma once

#include <cstdint>
#include <string>

#include <boost/optional/optional.hpp>

#include "message/message_seq_num_range.h"
#include "message/subscription_options.h"

namespace vexa::system::util::diagnosis_message {

using vexa::message::message_seq_num_range_t;
using vexa::message::SubscriptionOptions;

struct SubscribeRequest {
    std::string topic;
    SubscriptionOptions options;
};

struct SubscribeResponse {
    int32_t subscriptionId = 0;
};

// Spelled as the channel's clients spell it.
struct UnsubscribeReqest {
    int32_t subscriptionId = 0;
};

struct ReadRequest {
    int32_t subscriptionId = 0;
    bool readMultipleMessages = false;
    // Unset: the server's default wait.
    boost::optional<int32_t> timeoutInMs;
};

struct ResumableSubscribeRequest {
    std::string topic;
    SubscriptionOptions options;
    int32_t subscriptionId = -1;
    // Empty for a new subscription; with the id, the subscription to resume.
    std::string subscriptionUuidString;
};

struct ResumableSubscribeResponse {
    int32_t subscriptionId = -1;
    std::string subscriptionUuidString;
    bool isResumeSucceed = false;
    SubscriptionOptions serverOptions;
    message_seq_num_range_t serverSeqNumRange;
    int64_t serverLatestSeqNum = -1;
    int64_t serverLastAckSeqNum = -1;
};

struct ResumableReadRequest {
    int32_t subscriptionId = -1;
    boost::optional<int32_t> timeoutInMs;
    int64_t ackSeqNum = -1;
    int64_t startSeqNum = -1;
    // 0: the server's default batch.
    uint32_t maxReadCount = 0;
};

struct ResumableReadResponseInfo {
    message_seq_num_range_t seqNumRange;
    message_seq_num_range_t serverSeqNumRange;
    int64_t serverLatestSeqNum = -1;
    int64_t serverLastAckSeqNum = -1;
};

struct ResumableAckRequest {
    int32_t subscriptionId = -1;
    int64_t ackSeqNum = -1;
};

struct ResumableAckResponse {
    message_seq_num_range_t serverSeqNumRange;
    int64_t serverLatestSeqNum = -1;
    int64_t serverLastAckSeqNum = -1;
};

}  // namespace vexa::system::util::diagnosis_message
