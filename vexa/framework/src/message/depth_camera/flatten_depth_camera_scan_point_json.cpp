/*
 * Packs flattened depth-scan points into the byte-vector JSON form and back. Each record layout is
 * described once by a field-list lambda that pack_records, unpack_records and packed_size all
 * share, so writer and reader agree on the order. The static_asserts tie each list to its 16- or
 * 8-byte size, and the single-point form is a list of one.
 */
#include "message/depth_camera/flatten_depth_camera_scan_point_json.h"

#include <cstdint>
#include <stdexcept>

#include <json/value.h>

#include "system/detail/packed_fields.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::system::serialization::json {

using vexa::message::depth_camera::FlattenDepthCameraScanPoint;
using vexa::message::depth_camera::LegacyFlattenDepthCameraScanPoint;
using vexa::system::detail::pack_records;
using vexa::system::detail::packed_size;
using vexa::system::detail::unpack_records;
typedef std::vector<std::uint8_t> ByteVector;

namespace {

// This field order is the byte order: distance, angle, height, blindDistance. Reordering would
// change the bytes without tripping the size check.
constexpr auto kPointFields = [](auto& point, auto&& field) {
    return field(point.distance, point.angle, point.height, point.blindDistance);
};
static_assert(packed_size<FlattenDepthCameraScanPoint>(kPointFields) == 16, "16-byte record");

// These are the same first two fields as kPointFields, so the legacy bytes of a point are the
// first 8 bytes of its full record.
constexpr auto kLegacyPointFields = [](auto& point, auto&& field) {
    return field(point.distance, point.angle);
};
static_assert(packed_size<LegacyFlattenDepthCameraScanPoint>(kLegacyPointFields) == 8,
              "8-byte record");

// Whole records only: a trailing partial record is ignored.
template <typename Point, typename FieldList>
std::vector<Point> read_packed(const FieldList& fields, const Json::Value& json) {
    // Decodes the string into bytes first, so a non-string fails there before any unpacking.
    return unpack_records<Point>(fields, Serializer<ByteVector>::deserialize(json));
}

}  // namespace

Json::Value Serializer<std::vector<LegacyFlattenDepthCameraScanPoint>>::serialize(
    const std::vector<LegacyFlattenDepthCameraScanPoint>& value) {
    return Serializer<ByteVector>::serialize(pack_records(kLegacyPointFields, value));
}

std::vector<LegacyFlattenDepthCameraScanPoint>
Serializer<std::vector<LegacyFlattenDepthCameraScanPoint>>::deserialize(const Json::Value& value) {
    return read_packed<LegacyFlattenDepthCameraScanPoint>(kLegacyPointFields, value);
}

Json::Value Serializer<std::vector<FlattenDepthCameraScanPoint>>::serialize(
    const std::vector<FlattenDepthCameraScanPoint>& value) {
    return Serializer<ByteVector>::serialize(pack_records(kPointFields, value));
}

std::vector<FlattenDepthCameraScanPoint>
Serializer<std::vector<FlattenDepthCameraScanPoint>>::deserialize(const Json::Value& value) {
    return read_packed<FlattenDepthCameraScanPoint>(kPointFields, value);
}

Json::Value Serializer<FlattenDepthCameraScanPoint>::serialize(
    const FlattenDepthCameraScanPoint& value) {
    // Packs one record from the point's address with a count of 1, giving exactly 16 bytes.
    return Serializer<ByteVector>::serialize(pack_records(kPointFields, &value, 1));
}

FlattenDepthCameraScanPoint Serializer<FlattenDepthCameraScanPoint>::deserialize(
    const Json::Value& value) {
    const std::vector<FlattenDepthCameraScanPoint> points =
        read_packed<FlattenDepthCameraScanPoint>(kPointFields, value);
    // For example, 10 bytes hold no whole record and throw, while 40 bytes hold two whole records
    // and the second is dropped.
    if (points.empty()) {
        throw std::runtime_error("invalid_data");
    }
    return points.front();
}

}  // namespace vexa::system::serialization::json
