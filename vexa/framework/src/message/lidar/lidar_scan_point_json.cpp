#include "message/lidar/lidar_scan_point_json.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include <json/value.h>

#include "message/lidar/lidar_scan_point_binary.h"
#include "system/detail/little_endian.h"
#include "system/io/memory_read_stream.h"
#include "system/io/memory_write_stream.h"
#include "system/util/base64.h"

namespace vexa::system::serialization::json {

using vexa::message::lidar::LidarScanPoint;
typedef std::vector<LidarScanPoint> LidarScan;
typedef diagnosis::serialization::Serializer<LidarScan> BinaryForm;

namespace {

constexpr std::size_t kCountSize = 4;
constexpr std::size_t kFloatSize = 4;

// Whether the packed list holds every field its count announces, so that reading it neither
// runs past the bytes nor builds points the bytes do not describe.
bool holds_whole_list(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < kCountSize) {
        return false;
    }
    const std::uint64_t count = system::detail::read_little_endian<std::uint32_t>(bytes.data());
    const std::uint64_t validityBytes = (count + 7) / 8;
    const std::uint64_t withAngles = kCountSize + validityBytes + count * kFloatSize;
    if (bytes.size() < withAngles) {
        return false;
    }
    std::uint64_t validPoints = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        validPoints += (bytes[kCountSize + i / 8] >> (i % 8)) & 1u;
    }
    return bytes.size() >= withAngles + validPoints * kFloatSize;
}

}  // namespace

Json::Value Serializer<LidarScan>::serialize(const LidarScan& value) {
    io::MemoryWriteStream stream(512);
    BinaryForm::write(stream, value);
    std::string text;
    system::util::encodeBase64(stream.buffer(), text, static_cast<unsigned int>(stream.size()));
    return Json::Value(text);
}

LidarScan Serializer<LidarScan>::deserialize(const Json::Value& value) {
    std::vector<unsigned char> bytes;
    if (!system::util::decodeBase64(value.asString(), bytes)) {
        return {};  // empty text: no scan
    }
    if (!holds_whole_list(bytes)) {
        throw std::runtime_error("invalid_data");
    }
    io::MemoryReadStream stream(bytes, io::MemoryReadStream::MemoryReadStreamFlagReference);
    LidarScan points;
    BinaryForm::read(stream, points);
    return points;
}

}  // namespace vexa::system::serialization::json
