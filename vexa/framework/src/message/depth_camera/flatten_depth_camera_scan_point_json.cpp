#include "message/depth_camera/flatten_depth_camera_scan_point_json.h"

#include <cstdint>
#include <stdexcept>

#include <json/value.h>

#include "system/detail/little_endian.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::system::serialization::json {

using vexa::message::depth_camera::FlattenDepthCameraScanPoint;
using vexa::message::depth_camera::LegacyFlattenDepthCameraScanPoint;
using vexa::system::detail::append_little_endian;
using vexa::system::detail::read_little_endian;
typedef std::vector<std::uint8_t> ByteVector;

namespace {

void append_record(ByteVector& records, const FlattenDepthCameraScanPoint& point) {
    append_little_endian(records, point.distance);
    append_little_endian(records, point.angle);
    append_little_endian(records, point.height);
    append_little_endian(records, point.blindDistance);
}

void append_record(ByteVector& records, const LegacyFlattenDepthCameraScanPoint& point) {
    append_little_endian(records, point.distance);
    append_little_endian(records, point.angle);
}

void read_record(const std::uint8_t* record, FlattenDepthCameraScanPoint& point) {
    point.distance = read_little_endian<float>(record);
    point.angle = read_little_endian<float>(record + 4);
    point.height = read_little_endian<float>(record + 8);
    point.blindDistance = read_little_endian<float>(record + 12);
}

void read_record(const std::uint8_t* record, LegacyFlattenDepthCameraScanPoint& point) {
    point.distance = read_little_endian<float>(record);
    point.angle = read_little_endian<float>(record + 4);
}

template <typename Point>
Json::Value write_packed(const std::vector<Point>& points) {
    ByteVector records;
    records.reserve(points.size() * sizeof(Point));
    for (const Point& point : points) {
        append_record(records, point);
    }
    return Serializer<ByteVector>::serialize(records);
}

// Whole records only: a trailing partial record is ignored.
template <typename Point>
std::vector<Point> read_packed(const Json::Value& json) {
    const ByteVector records = Serializer<ByteVector>::deserialize(json);
    std::vector<Point> points(records.size() / sizeof(Point));
    for (std::size_t i = 0; i < points.size(); ++i) {
        read_record(records.data() + i * sizeof(Point), points[i]);
    }
    return points;
}

}  // namespace

Json::Value Serializer<std::vector<LegacyFlattenDepthCameraScanPoint>>::serialize(
    const std::vector<LegacyFlattenDepthCameraScanPoint>& value) {
    return write_packed(value);
}

std::vector<LegacyFlattenDepthCameraScanPoint>
Serializer<std::vector<LegacyFlattenDepthCameraScanPoint>>::deserialize(const Json::Value& value) {
    return read_packed<LegacyFlattenDepthCameraScanPoint>(value);
}

Json::Value Serializer<std::vector<FlattenDepthCameraScanPoint>>::serialize(
    const std::vector<FlattenDepthCameraScanPoint>& value) {
    return write_packed(value);
}

std::vector<FlattenDepthCameraScanPoint>
Serializer<std::vector<FlattenDepthCameraScanPoint>>::deserialize(const Json::Value& value) {
    return read_packed<FlattenDepthCameraScanPoint>(value);
}

Json::Value Serializer<FlattenDepthCameraScanPoint>::serialize(
    const FlattenDepthCameraScanPoint& value) {
    return write_packed(std::vector<FlattenDepthCameraScanPoint>{value});
}

FlattenDepthCameraScanPoint Serializer<FlattenDepthCameraScanPoint>::deserialize(
    const Json::Value& value) {
    const std::vector<FlattenDepthCameraScanPoint> points =
        read_packed<FlattenDepthCameraScanPoint>(value);
    if (points.empty()) {
        throw std::runtime_error("invalid_data");
    }
    return points.front();
}

}  // namespace vexa::system::serialization::json
