// JSON forms of an image-features observation ({"database_id", "camera_pose", "features"}) and
// of the image-features map, which wraps the map's stream form: {"timestamp" (decimal text),
// "points" (the stream bytes as a byte-vector string)}.
#pragma once

#include "features/location_provider/image_features_map.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::location_provider::ImageFeaturesObservation);
// Bytes that do not form a valid stream read as an empty or partly filled map, without error:
// the timestamp, feature type and observations all come from the stream bytes.
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::location_provider::ImageFeaturesMap);

}  // namespace vexa::system::serialization::json
