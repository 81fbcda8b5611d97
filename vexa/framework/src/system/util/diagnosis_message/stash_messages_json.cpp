/*
 * Maps each stash message to its JSON object, one field call per member. The 32-bit "id" uses the
 * default form, while sizes, offsets and read counts use the low-32-bit form.
 */
#include "system/util/diagnosis_message/stash_messages_json.h"

#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::system::util::diagnosis_message;

VEXA_JSON_RECORD(CreateStashResponse, response) {
    field("id", response.id);
}

VEXA_JSON_RECORD(GetStashSizeResponse, response) {
    field("id", response.id);
    field("size", response.size, JsonLow32Form());
}

VEXA_JSON_RECORD(ReadStashRequest, request) {
    field("id", request.id);
    field("offset", request.offset, JsonLow32Form());
    field("size", request.size, JsonLow32Form());
}

VEXA_JSON_RECORD(ReadStashResponse, response) {
    field("id", response.id);
    // A read count of 4294967296 (2^32) travels as 0.
    field("read", response.read, JsonLow32Form());
    field("data", response.data);
}

}  // namespace vexa::system::serialization::json
