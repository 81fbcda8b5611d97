// JSON forms of the device-record messages and the triangle lidar model. Record sizes, the
// available space and the read offset of a device record travel as decimal text; the other sizes
// and the message time stamp as JSON unsigned integers of their low 32 bits.
#pragma once

#include "system/serialization/json_serializer.h"
#include "system/util/diagnosis_message/device_record_messages.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::SupportDeviceRecordResponse);
VEXA_DECLARE_JSON_SERIALIZER(
    vexa::system::util::diagnosis_message::SupportDeviceRecordLoopSaveResponse);
VEXA_DECLARE_JSON_SERIALIZER(
    vexa::system::util::diagnosis_message::GetWritingDeviceRecordIdResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::CreateDeviceRecordResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::DeviceRecordInfo);
// {"timestamp", "payload"}: a text message as a device record carries it.
VEXA_DECLARE_JSON_SERIALIZER(vexa::message::Message<std::string>);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::WriteDeviceRecordRequest);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::WriteDeviceRecordResponse);
// "list" is [] when empty.
VEXA_DECLARE_JSON_SERIALIZER(
    vexa::system::util::diagnosis_message::GetDeviceRecordInfoListResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ReadDeviceRecordRequest);
// Reading without "data" throws std::invalid_argument "value".
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ReadDeviceRecordResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::DeleteDeviceRecordRequest);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::DeleteDeviceRecordResponse);
VEXA_DECLARE_JSON_SERIALIZER(
    vexa::system::util::diagnosis_message::GetDeviceRecordAvailableSizeResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::GetRollRecordFlagResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::MergeDeviceRecordResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::TriangleLidarModel);

}  // namespace vexa::system::serialization::json
