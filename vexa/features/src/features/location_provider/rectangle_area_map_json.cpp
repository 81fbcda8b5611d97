/*
 * Converts a rectangle-area map to and from JSON by copying it into a plain record of timestamp,
 * id and areas, and letting the record serializer handle the keys. Reading goes the other way. The
 * record is filled first, then a new map is created with its timestamp, given its id and filled
 * with its areas.
 */
#include "features/location_provider/rectangle_area_map_json.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <json/value.h>

#include "features/artifact_provider/rectangle_area_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using vexa::features::artifact_provider::RectangleArea;
using vexa::features::location_provider::RectangleAreaMap;
using Areas = std::vector<RectangleArea>;

namespace {

struct RectangleAreaMapRecord {
    std::uint64_t timestamp = 0;
    std::string id;
    Areas areas;
};

// One unreadable area (an unknown usage from a newer peer, say) must not cost the others.
struct ReadableAreasForm {
    static Json::Value write(const Areas& areas) { return JsonArrayForm<Areas>::write(areas); }
    // Non-array input, and any element whose reader throws, is dropped. For example, three
    // elements with one bad usage give two areas, in their original order.
    static Areas read(const Json::Value& json) {
        Areas areas;
        if (!json.isArray()) {
            return areas;
        }
        for (const Json::Value& element : json) {
            try {
                // Only std::exception is caught; any other exception still ends the read.
                areas.push_back(Serializer<RectangleArea>::deserialize(element));
            } catch (const std::exception&) {
            }
        }
        return areas;
    }
};

}  // namespace

VEXA_DECLARE_JSON_SERIALIZER(RectangleAreaMapRecord);

VEXA_JSON_RECORD(RectangleAreaMapRecord, map) {
    field("timestamp", map.timestamp);
    field("id", map.id);
    // Writing goes through the plain array form; only reading uses the skipping form.
    field("areas", map.areas, ReadableAreasForm());
}

Json::Value Serializer<RectangleAreaMap>::serialize(const RectangleAreaMap& value) {
    RectangleAreaMapRecord record;
    record.timestamp = value.getMapTimestamp();
    record.id = value.Id();
    // Fills record.areas with a copy of the stored areas.
    value.getRectangleAreas(record.areas);
    return Serializer<RectangleAreaMapRecord>::serialize(record);
}

RectangleAreaMap Serializer<RectangleAreaMap>::deserialize(const Json::Value& value) {
    const RectangleAreaMapRecord record = Serializer<RectangleAreaMapRecord>::deserialize(value);
    RectangleAreaMap map = RectangleAreaMap::createMap(record.timestamp);
    map.Id() = record.id;
    map.addRectangleAreas(record.areas);
    return map;
}

}  // namespace vexa::system::serialization::json
