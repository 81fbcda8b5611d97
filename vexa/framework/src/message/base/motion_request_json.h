// JSON form of a base velocity command: {"linearSpeed": {"x", "y"}, "angularSpeed"}.
#pragma once

#include "message/base/motion_request.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::message::base::MotionRequest);

}  // namespace vexa::system::serialization::json
