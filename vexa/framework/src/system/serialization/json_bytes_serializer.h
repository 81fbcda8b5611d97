// JSON form of a byte vector: "" for no bytes, else Base64 of its run-length stream. Kept apart
// from the other scalar forms so that users of byte vectors alone pull in neither Eigen nor uuids;
// callers include <json/value.h> to build or read the values.
#pragma once

#include <cstdint>
#include <vector>

#include "system/encoding/rle_bytes.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// The writer throws std::length_error for a vector whose text would not have a 32-bit length.
// The reader returns exactly the declared length, zeros where the tokens stop short, and throws
// std::invalid_argument "value" for a non-string (null included), an undecodable text and a
// declared length above kMaxJsonByteVectorLength.
VEXA_DECLARE_JSON_SERIALIZER(std::vector<std::uint8_t>);

// Text from the network must not make the reader allocate more than the run-length cap.
constexpr std::uint32_t kMaxJsonByteVectorLength = encoding::kMaxRleDecodedLength;

}  // namespace vexa::system::serialization::json
