// JSON form of LocalPlannerDesc: {"trajectorys", "best_trajectory"} (the first key spelled as the
// controller spells it), each in the path-point form [[x, y], ...] rounded to hundredths, z not
// sent, null for an empty list.
#pragma once

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/objects/local_planner_desc.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::objects::LocalPlannerDesc);

}  // namespace vexa::system::serialization::json
