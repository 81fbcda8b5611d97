// JSON form of the sweep options: {"region_ids": [...] always, "spacing" when set}.
#pragma once

#include "features/sweep_motion_planner/sweep_motion_options.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::SweepMotionOptions);

}  // namespace vexa::system::serialization::json
