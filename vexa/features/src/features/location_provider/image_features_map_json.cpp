/*
 * Converts image-features observations and maps to and from JSON. An observation is recorded field
 * by field through its mutable accessors. A map becomes a record of its timestamp and its whole
 * stream form, which writeToStream captures as bytes through a buffer-stream adaptor.
 * Deserialising rebuilds the record, creates a map and runs those bytes back through the map's
 * stream reader.
 */
#include "features/location_provider/image_features_map_json.h"

#include <cstdint>
#include <vector>

#include <json/value.h>

#include "core/location_json.h"
#include "core/point_json.h"
#include "core/pose_json.h"
#include "system/serialization/buffer_stream_adaptor.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using vexa::features::location_provider::ImageFeaturesMap;
using vexa::features::location_provider::ImageFeaturesObservation;

namespace {

// The map's JSON shape. points carries the complete stream form (feature type, timestamp and every
// observation), not only points.
struct ImageFeaturesMapRecord {
    std::uint64_t timestamp = 0;
    std::vector<std::uint8_t> points;
};

}  // namespace

VEXA_DECLARE_JSON_SERIALIZER(ImageFeaturesMapRecord);

VEXA_JSON_RECORD(ImageFeaturesMapRecord, map) {
    field("timestamp", map.timestamp);
    field("points", map.points);
}

VEXA_JSON_RECORD(ImageFeaturesObservation, observation) {
    field("database_id", observation.database_id());
    field("camera_pose", observation.camera_pose());
    field("features", observation.features());
}

// The result of writeToStream is not checked. A map that cannot be written gives whatever bytes
// reached the buffer, possibly none, while the timestamp field is still filled from the map.
Json::Value Serializer<ImageFeaturesMap>::serialize(const ImageFeaturesMap& value) {
    ImageFeaturesMapRecord record;
    record.timestamp = value.getMapTimestamp();
    BufferStreamAdaptor stream(&record.points);
    value.writeToStream(stream);
    return Serializer<ImageFeaturesMapRecord>::serialize(record);
}

// createMap ignores the record's timestamp. The map's timestamp, like everything else, comes from
// the stream bytes that readFromStream reads next, so the JSON timestamp field has no effect on
// the result.
ImageFeaturesMap Serializer<ImageFeaturesMap>::deserialize(const Json::Value& value) {
    ImageFeaturesMapRecord record = Serializer<ImageFeaturesMapRecord>::deserialize(value);
    ImageFeaturesMap map = ImageFeaturesMap::createMap(record.timestamp);
    BufferStreamAdaptor stream(&record.points);
    map.readFromStream(stream);
    return map;
}

}  // namespace vexa::system::serialization::json
