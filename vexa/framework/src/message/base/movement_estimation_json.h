// JSON form of a base movement estimate: {"positionDifference": {"x", "y"}, "angularDifference"}.
#pragma once

#include "message/base/movement_estimation.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::message::base::MovementEstimation);

}  // namespace vexa::system::serialization::json
