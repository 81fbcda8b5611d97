// JSON form of a neighbouring device's report: the device id as uuid text, the local time as
// decimal text, the motion as a nested report.
#pragma once

#include "features/schedule/neighbor_device_report.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// A missing or malformed "device_id" throws std::runtime_error "invalid uuid string".
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::schedule::NeighborDeviceReport);

}  // namespace vexa::system::serialization::json
