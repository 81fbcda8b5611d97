// JSON form of SystemResourceInfo: {"battery_percentage", "board_temperature10", "is_charging",
// "dcin_connected", "on_dock"}.
#pragma once

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/detail/objects/system_resource_info.h"

namespace vexa::system::serialization::json {

// "board_temperature10" is in tenths of a degree; reading truncates toward zero (-15 reads -1).
VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::detail::objects::SystemResourceInfo);

}  // namespace vexa::system::serialization::json
