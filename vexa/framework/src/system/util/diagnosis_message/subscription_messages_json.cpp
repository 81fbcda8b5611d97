/*
 * Maps each diagnosis subscription message to its JSON object, one field call per member with its
 * JSON key. Options and sequence-number ranges take the forms from the included
 * subscription-options and range JSON headers. Optional timeouts take the int32-if-present form,
 * and every other member takes the default form for its type.
 */
#include "system/util/diagnosis_message/subscription_messages_json.h"

#include "message/message_seq_num_range_json.h"
#include "message/subscription_options_json.h"
#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::system::util::diagnosis_message;

VEXA_JSON_RECORD(SubscribeRequest, request) {
    field("topic", request.topic);
    // Uses the SubscriptionOptions form, which is where a missing or invalid qos is refused.
    field("options", request.options);
}

VEXA_JSON_RECORD(SubscribeResponse, response) {
    field("subscriptionId", response.subscriptionId);
}

// The JSON key is "subscriptionId" as in the other requests, whatever the spelling of the record
// type.
VEXA_JSON_RECORD(UnsubscribeReqest, request) {
    field("subscriptionId", request.subscriptionId);
}

VEXA_JSON_RECORD(ReadRequest, request) {
    field("subscriptionId", request.subscriptionId);
    field("readMultipleMessages", request.readMultipleMessages);
    field("timeoutInMs", request.timeoutInMs, JsonIfInt32Form());
}

VEXA_JSON_RECORD(ResumableSubscribeRequest, request) {
    field("topic", request.topic);
    field("options", request.options);
    // Written even when it is the -1 of a new subscription, so the server always sees the member.
    field("subscriptionId", request.subscriptionId);
    field("subscriptionUuidString", request.subscriptionUuidString);
}

VEXA_JSON_RECORD(ResumableSubscribeResponse, response) {
    field("subscriptionId", response.subscriptionId);
    field("subscriptionUuidString", response.subscriptionUuidString);
    field("isResumeSucceed", response.isResumeSucceed);
    field("serverOptions", response.serverOptions);
    // Uses the range form from message_seq_num_range_json.h.
    field("serverSeqNumRange", response.serverSeqNumRange);
    field("serverLatestSeqNum", response.serverLatestSeqNum);
    field("serverLastAckSeqNum", response.serverLastAckSeqNum);
}

VEXA_JSON_RECORD(ResumableReadRequest, request) {
    field("subscriptionId", request.subscriptionId);
    field("timeoutInMs", request.timeoutInMs, JsonIfInt32Form());
    field("ackSeqNum", request.ackSeqNum);
    field("startSeqNum", request.startSeqNum);
    field("maxReadCount", request.maxReadCount);
}

// Becomes the "info" member of a resumable read reply, as DiagnosisSubscription::resumableRead
// builds it.
VEXA_JSON_RECORD(ResumableReadResponseInfo, info) {
    field("seqNumRange", info.seqNumRange);
    field("serverSeqNumRange", info.serverSeqNumRange);
    field("serverLatestSeqNum", info.serverLatestSeqNum);
    field("serverLastAckSeqNum", info.serverLastAckSeqNum);
}

VEXA_JSON_RECORD(ResumableAckRequest, request) {
    field("subscriptionId", request.subscriptionId);
    field("ackSeqNum", request.ackSeqNum);
}

// Filled by DiagnosisSubscription::resumableAck, where serverLastAckSeqNum is -1 when the
// subscription is detached or not resumable.
VEXA_JSON_RECORD(ResumableAckResponse, response) {
    field("serverSeqNumRange", response.serverSeqNumRange);
    field("serverLatestSeqNum", response.serverLatestSeqNum);
    field("serverLastAckSeqNum", response.serverLastAckSeqNum);
}

}  // namespace vexa::system::serialization::json
