/*
 * Maps each device-record message and the lidar model to its JSON member names. Each
 * VEXA_JSON_RECORD body pairs member names with fields through field calls. Nested records and
 * vectors go through their own records or the default form. A third argument of JsonLow32Form
 * replaces the default form for that one member.
 */
#include "system/util/diagnosis_message/device_record_messages_json.h"

#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::system::util::diagnosis_message;
using TextMessage = vexa::message::Message<std::string>;

VEXA_JSON_RECORD(SupportDeviceRecordResponse, response) {
    field("isSupported", response.isSupported);
}

VEXA_JSON_RECORD(SupportDeviceRecordLoopSaveResponse, response) {
    field("isSupported", response.isSupported);
}

VEXA_JSON_RECORD(GetWritingDeviceRecordIdResponse, response) {
    field("id", response.id);
}

VEXA_JSON_RECORD(CreateDeviceRecordResponse, response) {
    field("id", response.id);
}

VEXA_JSON_RECORD(DeviceRecordInfo, info) {
    field("dateStr", info.dateStr);
    field("timeStr", info.timeStr);
    field("size", info.size);
}

// Goes through the message's accessors instead of plain members; WriteDeviceRecordRequest below
// uses this record for its "message" member.
VEXA_JSON_RECORD(TextMessage, message) {
    field("timestamp", message.timestamp(), JsonLow32Form());
    field("payload", message.payload());
}

VEXA_JSON_RECORD(WriteDeviceRecordRequest, request) {
    field("id", request.id);
    field("topic", request.topic);
    field("message", request.message);
    field("flags", request.flags);
}

VEXA_JSON_RECORD(WriteDeviceRecordResponse, response) {
    field("success", response.success);
}

VEXA_JSON_RECORD(GetDeviceRecordInfoListResponse, response) {
    // Each element goes through the DeviceRecordInfo record above.
    field("list", response.list);
}

VEXA_JSON_RECORD(ReadDeviceRecordRequest, request) {
    field("info", request.info);
    // `offset` uses the default form while `size` uses JsonLow32Form; any change must keep both
    // sides of the service in agreement.
    field("offset", request.offset);
    field("size", request.size, JsonLow32Form());
}

VEXA_JSON_RECORD(ReadDeviceRecordResponse, response) {
    // The count uses JsonLow32Form, while the byte vector uses the default form.
    field("read", response.read, JsonLow32Form());
    field("data", response.data);
}

VEXA_JSON_RECORD(DeleteDeviceRecordRequest, request) {
    field("info", request.info);
}

VEXA_JSON_RECORD(DeleteDeviceRecordResponse, response) {
    field("success", response.success);
}

VEXA_JSON_RECORD(GetDeviceRecordAvailableSizeResponse, response) {
    field("available", response.available);
}

VEXA_JSON_RECORD(GetRollRecordFlagResponse, response) {
    field("rollRecordFlag", response.rollRecordFlag);
}

VEXA_JSON_RECORD(MergeDeviceRecordResponse, response) {
    field("success", response.success);
}

// The member names are the field letters as they stand.
VEXA_JSON_RECORD(TriangleLidarModel, model) {
    field("a", model.a);
    field("b", model.b);
    field("c", model.c);
    field("d", model.d);
    field("e", model.e);
    field("f", model.f);
}

}  // namespace vexa::system::serialization::json
