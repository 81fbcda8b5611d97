/*
 * Converts a BitmapMap handle to and from JSON by copying its members into the local
 * BitmapMapRecord and letting the record machinery write or read that. Writing takes the values
 * through the Map getters. Reading builds a new map with createMap and passes every member to
 * setMapData in one call.
 */
#include "features/location_provider/bitmap_map_json.h"

#include <cstdint>
#include <vector>

#include <json/value.h>

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using vexa::features::location_provider::BitmapMap;

namespace {

// The members as they travel; a map handle is not a record, so the form goes through this.
struct BitmapMapRecord {
    float real_x = 0;
    float real_y = 0;
    std::int32_t dimension_x = 0;
    std::int32_t dimension_y = 0;
    float resolution = 0;
    std::vector<std::uint8_t> map_data;
    std::uint32_t timestamp = 0;
};

}  // namespace

VEXA_DECLARE_JSON_SERIALIZER(BitmapMapRecord);

VEXA_JSON_RECORD(BitmapMapRecord, map) {
    field("real_x", map.real_x);
    field("real_y", map.real_y);
    field("dimension_x", map.dimension_x);
    field("dimension_y", map.dimension_y);
    field("resolution", map.resolution);
    field("map_data", map.map_data);
    field("timestamp", map.timestamp);
}

Json::Value Serializer<BitmapMap>::serialize(const BitmapMap& value) {
    // This check comes before any getter is called.
    if (!value) {
        return Json::Value();
    }
    BitmapMapRecord record;
    record.real_x = value.getMapPosition().x();
    record.real_y = value.getMapPosition().y();
    record.dimension_x = value.getMapDimension().x();
    record.dimension_y = value.getMapDimension().y();
    // Only the x resolution travels; setMapData on the reading side sets both axes from this one
    // number.
    record.resolution = value.getMapResolution().x();
    record.map_data = value.getMapData();
    // Peers have always read a 32-bit number here.
    record.timestamp = static_cast<std::uint32_t>(value.getMapTimestamp());
    return Serializer<BitmapMapRecord>::serialize(record);
}

BitmapMap Serializer<BitmapMap>::deserialize(const Json::Value& value) {
    const BitmapMapRecord record = Serializer<BitmapMapRecord>::deserialize(value);
    // Each read creates a new implementation, so the returned map never shares state with another
    // handle.
    BitmapMap map = BitmapMap::createMap();
    map.setMapData(record.real_x, record.real_y, record.dimension_x, record.dimension_y,
                   record.resolution, record.map_data, record.timestamp);
    return map;
}

}  // namespace vexa::system::serialization::json
