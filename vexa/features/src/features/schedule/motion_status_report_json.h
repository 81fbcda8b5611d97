// JSON form of a motion report: reals for position and velocity, path points as {"x", "y"}
// objects ([] when there are none).
#pragma once

#include "features/schedule/motion_status_report.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::schedule::MotionStatusReport);

}  // namespace vexa::system::serialization::json
