/*
 * Maps each snapshot message to its JSON object, one field call per member, giving the JSON key
 * and, for the 64-bit sizes, an explicit form. Plain 32-bit ids use the default form, so they keep
 * their full value; only sizes and offsets are cut to their low 32 bits.
 */
#include "system/util/diagnosis_message/snapshot_messages_json.h"

#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::system::util::diagnosis_message;

VEXA_JSON_RECORD(UpdateSnapshotResponse, response) {
    field("snapshotId", response.snapshotId);
}

VEXA_JSON_RECORD(GetSnapshotSizeRequest, request) {
    field("snapshotId", request.snapshotId);
}

VEXA_JSON_RECORD(GetSnapshotSizeResponse, response) {
    field("size", response.size, JsonLow32Form());
}

VEXA_JSON_RECORD(ReadSnapshotRequest, request) {
    field("snapshotId", request.snapshotId);
    // Offset and size are cut alike: an offset of 4294967312 (2^32 + 16) goes out as 16.
    field("offset", request.offset, JsonLow32Form());
    field("size", request.size, JsonLow32Form());
}

VEXA_JSON_RECORD(ReadSnapshotResponse, response) {
    field("read", response.read, JsonLow32Form());
    // The read byte count and the bytes travel separately, so "read" is not derived from the
    // length of "data".
    field("data", response.data);
}

VEXA_JSON_RECORD(ReleaseSnapshotRequest, request) {
    field("snapshotId", request.snapshotId);
}

}  // namespace vexa::system::serialization::json
