#include "features/system_resource/laser_scan_json.h"

#include <cstdint>
#include <vector>

#include <json/value.h>
#include <boost/make_shared.hpp>

#include "system/detail/little_endian.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::system::serialization::json {

using vexa::features::system_resource::LaserScan;
using vexa::features::system_resource::detail::LaserScanImpl;
typedef std::vector<std::uint8_t> ByteVector;

namespace {

constexpr std::size_t kLaserPointRecordSize = 12;
constexpr std::size_t kValidOffset = 8;

}  // namespace

Json::Value Serializer<LaserScan>::serialize(const LaserScan& value) {
    Json::Value result;
    if (value.getHasPose()) {
        const vexa::core::Pose& pose = value.getLaserPointsPose();
        result["x"] = pose.x();
        result["y"] = pose.y();
        result["yaw"] = pose.yaw();
    }
    const std::vector<vexa::core::LaserPoint>& points = value.getLaserPoints();
    ByteVector records;
    records.reserve(points.size() * kLaserPointRecordSize);
    for (const vexa::core::LaserPoint& point : points) {
        system::detail::append_little_endian(records, point.distance());
        system::detail::append_little_endian(records, point.angle());
        records.insert(records.end(), {point.valid() ? std::uint8_t(1) : std::uint8_t(0), 0, 0, 0});
    }
    result["laser_points"] = Serializer<ByteVector>::serialize(records);
    return result;
}

LaserScan Serializer<LaserScan>::deserialize(const Json::Value& value) {
    const double x = value["x"].asDouble();
    const double y = value["y"].asDouble();
    const double yaw = value["yaw"].asDouble();
    const ByteVector records = Serializer<ByteVector>::deserialize(value["laser_points"]);
    const std::uint32_t timestamp = value["timestamp"].asUInt();
    if (records.size() % kLaserPointRecordSize != 0) {
        return LaserScan();
    }

    std::vector<vexa::core::LaserPoint> points(records.size() / kLaserPointRecordSize);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::uint8_t* record = records.data() + i * kLaserPointRecordSize;
        points[i] = vexa::core::LaserPoint(system::detail::read_little_endian<float>(record),
                                           system::detail::read_little_endian<float>(record + 4),
                                           record[kValidOffset] != 0);
    }
    auto scan = boost::make_shared<LaserScanImpl>();
    scan->setHasPose(true);
    scan->setLaserPointsPose(
        vexa::core::Pose(vexa::core::Location(x, y, 0), vexa::core::Rotation(yaw, 0, 0)));
    scan->setLaserPoints(points, timestamp);
    return LaserScan(scan);
}

}  // namespace vexa::system::serialization::json
