// Arguments and replies of the controller's device-record service, for its clients, and the
// triangle lidar model record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "message/message.h"

namespace vexa::system::util::diagnosis_message {

// Reply telling whether the service supports device records.
struct SupportDeviceRecordResponse {
    bool isSupported = false;
};

struct SupportDeviceRecordLoopSaveResponse {
    bool isSupported = false;
};

struct GetWritingDeviceRecordIdResponse {
    std::string id;
};

struct CreateDeviceRecordResponse {
    std::string id;
};

// Names one stored record by its date and time strings; read and delete requests carry it to
// select the record.
struct DeviceRecordInfo {
    std::string dateStr;
    std::string timeStr;
    uint64_t size = 0;
};

// `message` is a text message; its JSON record writes the timestamp with JsonLow32Form.
struct WriteDeviceRecordRequest {
    std::string id;
    std::string topic;
    vexa::message::Message<std::string> message;
    int32_t flags = 0;
};

struct WriteDeviceRecordResponse {
    bool success = false;
};

struct GetDeviceRecordInfoListResponse {
    std::vector<DeviceRecordInfo> list;
};

// `offset` and `size` select a byte range of the record named by `info`.
struct ReadDeviceRecordRequest {
    DeviceRecordInfo info;
    uint64_t offset = 0;
    uint64_t size = 0;
};

// `read` is the byte count reported by the service, and `data` carries the bytes.
struct ReadDeviceRecordResponse {
    uint64_t read = 0;
    std::vector<uint8_t> data;
};

struct DeleteDeviceRecordRequest {
    DeviceRecordInfo info;
};

struct DeleteDeviceRecordResponse {
    bool success = false;
};

struct GetDeviceRecordAvailableSizeResponse {
    uint64_t available = 0;
};

struct GetRollRecordFlagResponse {
    bool rollRecordFlag = false;
};

struct MergeDeviceRecordResponse {
    bool success = false;
};

// Six doubles, each serialised under its own letter.
struct TriangleLidarModel {
    double a = 0;
    double b = 0;
    double c = 0;
    double d = 0;
    double e = 0;
    double f = 0;
};

}  // namespace vexa::system::util::diagnosis_message
