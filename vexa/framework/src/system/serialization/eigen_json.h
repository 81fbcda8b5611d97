// JSON forms of the fixed-size Eigen vectors ({"x", "y", "z", "w"}: integers for the int vectors,
// reals for the float ones) and of the 4x4 matrix (16 reals, row by row).
#pragma once

#include <Eigen/Core>

#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(Eigen::Vector2i);
VEXA_DECLARE_JSON_SERIALIZER(Eigen::Vector3i);
VEXA_DECLARE_JSON_SERIALIZER(Eigen::Vector4i);
VEXA_DECLARE_JSON_SERIALIZER(Eigen::Vector2f);
VEXA_DECLARE_JSON_SERIALIZER(Eigen::Vector3f);
VEXA_DECLARE_JSON_SERIALIZER(Eigen::Vector4f);
// A value that is not an array reads as the identity; a short array keeps the identity's
// entries where it ends.
VEXA_DECLARE_JSON_SERIALIZER(Eigen::Matrix4d);

}  // namespace vexa::system::serialization::json
