// JSON form of an inertial sample, under the keys the peers use.
#pragma once

#include "core/imu.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// The bitmap travels under the key "availibilityBitMap", spelled as the peers spell it. Without
// "euler_angle" the reader derives the angles from the quaternion.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Imu);

}  // namespace vexa::system::serialization::json
