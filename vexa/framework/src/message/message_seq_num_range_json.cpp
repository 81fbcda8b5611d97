/*
 * Registers the JSON record for a sequence-number range, binding each end to the field of the same
 * name.
 */
#include "message/message_seq_num_range_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::message::message_seq_num_range_t, range) {
    field("first", range.first);
    field("last", range.last);
}

}  // namespace vexa::system::serialization::json
