// JSON forms of the tagged pose variants used by localisation: weighted, timed, key-frame
// (alone, or as a list of packed records) and visual-tag poses.
#pragma once

#include <vector>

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

}  // namespace vexa::system::serialization::json
