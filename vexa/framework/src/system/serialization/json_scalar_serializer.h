// JSON forms of the scalar building blocks that record forms are made of: uuids, byte vectors
// (Base64 of a run-length stream), fixed-size Eigen vectors ({"x", "y", "z", "w"}) and the 4x4
// matrix (16 reals, row by row). Include this header to serialize any of them.
#pragma once

#include <cstdint>
#include <vector>

#include <json/value.h>
#include <Eigen/Core>
#include <boost/uuid/uuid.hpp>

#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// Lower-case 8-4-4-4-12 text. The reader takes either case, with or without dashes and braces,
// and throws std::runtime_error "invalid uuid string" for anything else, a missing member too.
VEXA_DECLARE_JSON_SERIALIZER(boost::uuids::uuid);

// "" for no bytes, else Base64 of the run-length stream (std::length_error for a vector whose
// text would not have a 32-bit length). The reader returns exactly the declared length, zeros
// where the tokens stop short, and throws std::invalid_argument "value" for a non-string (null
// included), an undecodable text and a declared length above kMaxJsonByteVectorLength.
VEXA_DECLARE_JSON_SERIALIZER(std::vector<std::uint8_t>);

// The run-length header declares up to 4 GiB; text from the network must not make the reader
// allocate more than this.
constexpr std::uint32_t kMaxJsonByteVectorLength = 256u * 1024u * 1024u;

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
