// Binary record forms of lidar points for diagnosis data: one point alone, and the packed list
// that the lidar scan's JSON form also carries as Base64.
#pragma once

#include <vector>

#include "message/lidar/lidar_scan_point.h"
#include "system/diagnosis/serializer.h"

namespace vexa::system::diagnosis::serialization {

// distance, angle, valid: 9 bytes; the label is neither written nor changed by reading.
template <>
class Serializer<message::lidar::LidarScanPoint> {
public:
    static void read(io::IStream& stream, message::lidar::LidarScanPoint& value);
    static void write(io::IStream& stream, const message::lidar::LidarScanPoint& value);
};

// Packed list: count, validity bits (LSB first), every angle, then the distance of the valid
// points only. Reading keeps the labels of points already in the list.
template <>
class Serializer<std::vector<message::lidar::LidarScanPoint>> {
public:
    static void read(io::IStream& stream, std::vector<message::lidar::LidarScanPoint>& value);
    static void write(io::IStream& stream,
                      const std::vector<message::lidar::LidarScanPoint>& value);
};

}  // namespace vexa::system::diagnosis::serialization
