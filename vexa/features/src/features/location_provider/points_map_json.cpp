/*
 * Converts a points map to and from JSON by running each point through the PointPDF serializer.
 * Writing emits only the point array. Reading builds a new map from the optional timestamp,
 * resizes it to the array and then overwrites each slot.
 */
#include "features/location_provider/points_map_json.h"

#include <json/value.h>

#include "features/location_provider/point_pdf_json.h"

namespace vexa::system::serialization::json {

using vexa::features::location_provider::PointPDF;
using vexa::features::location_provider::PointsMap;

Json::Value Serializer<PointsMap>::serialize(const PointsMap& value) {
    Json::Value points(Json::arrayValue);
    for (std::size_t i = 0; i < value.size(); ++i) {
        points.append(Serializer<PointPDF>::serialize(value[i]));
    }
    Json::Value result;
    result["points"] = points;
    return result;
}

PointsMap Serializer<PointsMap>::deserialize(const Json::Value& value) {
    PointsMap map = PointsMap::createMap(value["timestamp"].asUInt());
    const Json::Value& points = value["points"];
    if (points.isArray()) {
        // Resizing first lets each slot be assigned in place, and each operator[] call marks the
        // raster stale.
        map.resize(points.size());
        for (Json::ArrayIndex i = 0; i < points.size(); ++i) {
            map[i] = Serializer<PointPDF>::deserialize(points[i]);
        }
    }
    return map;
}

}  // namespace vexa::system::serialization::json
