// JSON form of a lidar scan: plain Base64 text (no run-length coding, unlike every other byte
// string) of the packed binary list: count, validity bits, angles, distances of valid points.
#pragma once

#include <vector>

#include "message/lidar/lidar_scan_point.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// Labels are not carried; invalid points read distance 0. Empty text reads as no points; text
// whose bytes cannot hold the points its count announces throws std::runtime_error
// "invalid_data".
VEXA_DECLARE_JSON_SERIALIZER(std::vector<vexa::message::lidar::LidarScanPoint>);

}  // namespace vexa::system::serialization::json
