#include "message/lidar/lidar_scan_point_json.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <json/value.h>

#include "system/detail/packed_fields.h"
#include "system/util/base64.h"

namespace vexa::system::serialization::json {

using vexa::message::lidar::LidarScanPoint;
using vexa::system::detail::PackedReader;
using vexa::system::detail::PackedWriter;
typedef std::vector<LidarScanPoint> LidarScan;
typedef std::vector<std::uint8_t> ByteVector;

namespace {

// The packed list: the count (unsigned 32-bit), one validity bit per point (least significant
// bit first, whole bytes), every angle, then the distance of each valid point (floats). It is
// the same list as the diagnosis record form of a lidar scan.
constexpr std::uint64_t kCountSize = 4;
constexpr std::uint64_t kFloatSize = 4;

std::uint64_t packed_list_size(std::uint64_t count, std::uint64_t validPoints) {
    return kCountSize + (count + 7) / 8 + (count + validPoints) * kFloatSize;
}

bool is_valid(const std::uint8_t* validity, std::size_t i) {
    return (validity[i / 8] >> (i % 8)) & 1u;
}

ByteVector pack_list(const LidarScan& points) {
    const auto validPoints = static_cast<std::uint64_t>(
        std::count_if(points.begin(), points.end(), [](const auto& p) { return p.valid; }));
    ByteVector bytes(packed_list_size(points.size(), validPoints));
    PackedWriter out(bytes.data());
    out(static_cast<std::uint32_t>(points.size()));
    for (std::size_t first = 0; first < points.size(); first += 8) {
        std::uint8_t bits = 0;
        for (std::size_t i = first; i < std::min(first + 8, points.size()); ++i) {
            bits = static_cast<std::uint8_t>(bits | (points[i].valid ? 1u : 0u) << (i - first));
        }
        out(bits);
    }
    for (const LidarScanPoint& point : points) {
        out(point.angle);
    }
    for (const LidarScanPoint& point : points) {
        if (point.valid) {
            out(point.distance);
        }
    }
    return bytes;
}

// False when the bytes cannot hold every field their count announces; the count is checked
// against the bytes before any point is made.
bool unpack_list(const ByteVector& bytes, LidarScan& points) {
    if (bytes.size() < kCountSize) {
        return false;
    }
    std::uint32_t count = 0;
    PackedReader in(bytes.data());
    in(count);
    if (bytes.size() < packed_list_size(count, 0)) {
        return false;
    }
    const std::uint8_t* validity = in.position();
    std::uint64_t validPoints = 0;
    for (std::size_t i = 0; i < count; ++i) {
        validPoints += is_valid(validity, i);
    }
    if (bytes.size() < packed_list_size(count, validPoints)) {
        return false;
    }

    points.resize(count);
    PackedReader values(validity + (std::uint64_t(count) + 7) / 8);
    for (std::size_t i = 0; i < count; ++i) {
        points[i].valid = is_valid(validity, i);
        values(points[i].angle);
    }
    for (LidarScanPoint& point : points) {
        if (point.valid) {
            values(point.distance);
        }
    }
    return true;
}

}  // namespace

Json::Value Serializer<LidarScan>::serialize(const LidarScan& value) {
    const ByteVector bytes = pack_list(value);
    std::string text;
    system::util::encodeBase64(bytes.data(), text, static_cast<unsigned int>(bytes.size()));
    return Json::Value(text);
}

LidarScan Serializer<LidarScan>::deserialize(const Json::Value& value) {
    std::vector<unsigned char> bytes;
    if (!system::util::decodeBase64(value.asString(), bytes)) {
        return {};  // empty text: no scan
    }
    LidarScan points;
    if (!unpack_list(bytes, points)) {
        throw std::runtime_error("invalid_data");
    }
    return points;
}

}  // namespace vexa::system::serialization::json
