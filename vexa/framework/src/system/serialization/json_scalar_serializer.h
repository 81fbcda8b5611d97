// JSON forms of the scalar building blocks that record forms are made of: uuids, fixed-size Eigen
// vectors ({"x", "y", "z", "w"}) and the 4x4 matrix (16 reals, row by row), plus the byte vector
// of json_bytes_serializer.h. Include this header to serialize any of them.
#pragma once

#include <json/value.h>
#include <Eigen/Core>
#include <boost/uuid/uuid.hpp>

#include "system/serialization/json_bytes_serializer.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// Lower-case 8-4-4-4-12 text. The reader takes either case, with or without dashes and braces,
// and throws std::runtime_error "invalid uuid string" for anything else, a missing member too.
VEXA_DECLARE_JSON_SERIALIZER(boost::uuids::uuid);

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
