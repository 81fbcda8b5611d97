// JSON form of a sequence-number range: {"first", "last"}, each as decimal text.
#pragma once

#include "message/message_seq_num_range.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::message::message_seq_num_range_t);

}  // namespace vexa::system::serialization::json
