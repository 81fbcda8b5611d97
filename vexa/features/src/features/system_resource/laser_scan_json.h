// JSON form of a laser scan: the pose ("x", "y", "yaw") when the scan has one, and the points as
// a byte vector of packed 12-byte records (distance and angle as little-endian floats, a valid
// byte, three zero bytes of padding). The empty handle (no scan) is written as null and null
// reads back as the empty handle.
#pragma once

#include "features/system_resource/laser_scan.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// The reader always gives the scan a pose ((0, 0, 0) when absent) and takes its time stamp from
// "timestamp". Points that are not whole 12-byte records give the empty LaserScan handle; a
// missing or non-string "laser_points" throws std::invalid_argument "value".
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::LaserScan);

}  // namespace vexa::system::serialization::json
