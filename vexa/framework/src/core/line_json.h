// JSON forms of lines: packed 20-byte little-endian records (start x, start y, end x, end y as
// floats, then the 32-bit id) inside a byte-vector string.
#pragma once

#include <vector>

#include "core/line.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// A bare byte-vector string of one Line record; the reader wants exactly 20 bytes.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Line);
// Writes a bare byte-vector string of the records, but reads the enclosing object's "lines"
// member: callers store the written text under "lines" and hand the reader the whole object.
VEXA_DECLARE_JSON_SERIALIZER(std::vector<vexa::core::Line>);

}  // namespace vexa::system::serialization::json
