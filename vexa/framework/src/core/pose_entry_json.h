// JSON forms of named pose entries, of an entry with its id and of the point-of-interest map.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "core/pose_entry.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// Flags are read as an integer and kept to their low 8 bits.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::PoseEntry);
// {"id": key, "pose_entry": entry}.
VEXA_DECLARE_JSON_SERIALIZER(std::pair<std::string, vexa::core::PoseEntry>);
// {"payload": {key: entry, ...}}; an empty map writes {"payload": null}.
VEXA_DECLARE_JSON_SERIALIZER(std::map<std::string, vexa::core::PoseEntry>);

}  // namespace vexa::system::serialization::json
