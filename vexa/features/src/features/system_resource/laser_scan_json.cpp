/*
 * Converts a LaserScan to and from JSON, packing its points with one field list that both
 * pack_records and unpack_records walk, so writer and reader share one layout. The writer emits no
 * time stamp and only x, y and yaw of the pose; the reader gives z and the other two angles zero.
 */
#include "features/system_resource/laser_scan_json.h"

#include <cstdint>
#include <vector>

#include <json/value.h>
#include <boost/make_shared.hpp>

#include "system/detail/packed_fields.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::system::serialization::json {

using vexa::features::system_resource::LaserScan;
using vexa::features::system_resource::detail::LaserScanImpl;
typedef std::vector<std::uint8_t> ByteVector;

namespace {

using vexa::system::detail::PackedPadding;

// distance, angle (floats), valid (one byte), three bytes of padding
constexpr auto kLaserPointFields = [](auto& point, auto&& field) {
    // Field order here is the byte order inside each record; a change must keep the total at
    // kLaserPointRecordSize, or the assertion below fails to compile.
    return field(point.distance(), point.angle(), point.valid(), PackedPadding<3>());
};
constexpr std::size_t kLaserPointRecordSize = 12;
static_assert(system::detail::packed_size<vexa::core::LaserPoint>(kLaserPointFields) ==
                  kLaserPointRecordSize,
              "laser point record");

}  // namespace

Json::Value Serializer<LaserScan>::serialize(const LaserScan& value) {
    if (!value.getImpl()) {  // no scan, as the reader gives for points that are not whole records
        return Json::Value();
    }
    Json::Value result;
    // An unposed scan writes no x, y or yaw; it reads back with a pose at (0, 0, 0) and hasPose
    // true.
    if (value.getHasPose()) {
        const vexa::core::Pose& pose = value.getLaserPointsPose();
        result["x"] = pose.x();
        result["y"] = pose.y();
        result["yaw"] = pose.yaw();
    }
    result["laser_points"] = Serializer<ByteVector>::serialize(
        system::detail::pack_records(kLaserPointFields, value.getLaserPoints()));
    return result;
}

LaserScan Serializer<LaserScan>::deserialize(const Json::Value& value) {
    if (value.isNull()) {
        return LaserScan();
    }
    const double x = value["x"].asDouble();
    const double y = value["y"].asDouble();
    const double yaw = value["yaw"].asDouble();
    const ByteVector records = Serializer<ByteVector>::deserialize(value["laser_points"]);
    // Read as 32 bits and widened into the 64-bit stamp; an absent member reads 0.
    const std::uint32_t timestamp = value["timestamp"].asUInt();
    // Checked only after every member is read, so a bad "laser_points" throws before this test;
    // e.g. 24 bytes give two points, 25 give the empty handle.
    if (records.size() % kLaserPointRecordSize != 0) {
        return LaserScan();
    }

    const std::vector<vexa::core::LaserPoint> points =
        system::detail::unpack_records<vexa::core::LaserPoint>(kLaserPointFields, records);
    auto scan = boost::make_shared<LaserScanImpl>();
    scan->setHasPose(true);
    scan->setLaserPointsPose(
        vexa::core::Pose(vexa::core::Location(x, y, 0), vexa::core::Rotation(yaw, 0, 0)));
    scan->setLaserPoints(points, timestamp);
    return LaserScan(scan);
}

}  // namespace vexa::system::serialization::json
