// JSON form of an action status: {"code": n}, unlisted codes included.
#pragma once

#include "core/action_status.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::core::ActionStatus);

}  // namespace vexa::system::serialization::json
