// JSON forms of the tagged pose variants used by localisation (weighted, timed, key-frame,
// visual-tag) and of named pose entries with their metadata, including the point-of-interest map.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "core/metadata.h"
#include "core/pose_entry.h"
#include "core/pose_variants.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::core::WeightedPose);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::TimedPose);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::KeyFramePose);
// {"key_frame_poses": byte-vector string of packed 64-byte records}. A payload that is not a
// positive multiple of 64 bytes reads as an empty list.
VEXA_DECLARE_JSON_SERIALIZER(std::vector<vexa::core::KeyFramePose>);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::VisualTagPose);

// One string member per entry; an empty Metadata writes null. Numbers and booleans read as text.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Metadata);
// Flags are read as an integer and kept to their low 8 bits.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::PoseEntry);
VEXA_DECLARE_JSON_SERIALIZER(std::pair<std::string, vexa::core::PoseEntry>);
// {"payload": {key: entry, ...}}; an empty map writes {"payload": null}.
VEXA_DECLARE_JSON_SERIALIZER(std::map<std::string, vexa::core::PoseEntry>);

}  // namespace vexa::system::serialization::json
