// JSON form of UpdateProgress: {"current_step", "total_steps", "current_step_name",
// "current_step_progress", "status", "error_code"}.
#pragma once

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/detail/objects/update_progress.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::detail::objects::UpdateProgress);

}  // namespace vexa::system::serialization::json
