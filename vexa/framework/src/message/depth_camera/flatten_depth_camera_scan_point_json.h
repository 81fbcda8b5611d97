// JSON forms of flattened depth scans: a bare byte-vector string of the packed little-endian
// records, no count and no header (the count follows from the length).
#pragma once

#include <vector>

#include "message/depth_camera/flatten_depth_camera_scan_point.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// Readers take as many whole records as the bytes hold and ignore a trailing partial one; a
// value that is not a string throws std::invalid_argument "value".
VEXA_DECLARE_JSON_SERIALIZER(
    std::vector<vexa::message::depth_camera::LegacyFlattenDepthCameraScanPoint>);
VEXA_DECLARE_JSON_SERIALIZER(std::vector<vexa::message::depth_camera::FlattenDepthCameraScanPoint>);
// The form of a one-point list. Reading keeps the first point; no whole record throws
// std::runtime_error "invalid_data".
VEXA_DECLARE_JSON_SERIALIZER(vexa::message::depth_camera::FlattenDepthCameraScanPoint);

}  // namespace vexa::system::serialization::json
