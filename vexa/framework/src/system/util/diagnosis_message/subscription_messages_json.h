// JSON forms of the diagnosis subscription messages. Readers take a missing member as zero (not
// as the record's -1 default) and refuse a missing or invalid "options"/"serverOptions" qos with
// std::invalid_argument "Invalid argument for qos"; 64-bit numbers travel as decimal text.
#pragma once

#include "system/serialization/json_serializer.h"
#include "system/util/diagnosis_message/subscription_messages.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::SubscribeRequest);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::SubscribeResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::UnsubscribeReqest);
// "timeoutInMs" is written only when set and read only when it holds a 32-bit integer.
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ReadRequest);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ResumableSubscribeRequest);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ResumableSubscribeResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ResumableReadRequest);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ResumableReadResponseInfo);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ResumableAckRequest);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ResumableAckResponse);

}  // namespace vexa::system::serialization::json
