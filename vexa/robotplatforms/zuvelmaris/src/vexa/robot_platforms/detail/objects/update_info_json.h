// JSON form of UpdateInfo: {"current_version", "new_version", "new_version_release_date",
// "new_version_change_log"}, all text.
#pragma once

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/detail/objects/update_info.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::detail::objects::UpdateInfo);

}  // namespace vexa::system::serialization::json
