/*
 * Writes and reads a map of any representation as JSON by dispatching on its MapType to the typed
 * serializers. Writing views the generic handle as the typed handle matching getMapType,
 * serialises that, then adds "type". Reading looks at "type" and hands the whole object to the
 * matching typed reader, whose typed handle is returned as a Map sharing the same implementation.
 */
#include "features/location_provider/map_json.h"

#include <json/value.h>

#include "features/location_provider/bitmap_map_json.h"
#include "features/location_provider/image_features_map_json.h"
#include "features/location_provider/map_caster.h"
#include "features/location_provider/points_map_json.h"
#include "features/location_provider/rectangle_area_map_json.h"

namespace vexa::system::serialization::json {

namespace location_provider = vexa::features::location_provider;
using location_provider::Map;
using location_provider::detail::map_caster;

namespace {

// Called only with the TypedMap that matches the type the map reports, so the cast views the same
// implementation the generic handle holds.
template <typename TypedMap>
Json::Value write_typed(const Map& map) {
    return Serializer<TypedMap>::serialize(map_caster<TypedMap>::cast(map));
}

}  // namespace

Json::Value Serializer<Map>::serialize(const Map& value) {
    // An empty handle has no type to dispatch on, so it writes null.
    if (!value) {
        return Json::Value();
    }
    const location_provider::MapType type = value.getMapType();
    Json::Value result;
    switch (type) {
        case location_provider::MapTypeBitmap8Bit:
            result = write_typed<location_provider::BitmapMap>(value);
            break;
        case location_provider::MapTypePoints:
            result = write_typed<location_provider::PointsMap>(value);
            break;
        case location_provider::MapTypeImageFeatures:
            result = write_typed<location_provider::ImageFeaturesMap>(value);
            break;
        case location_provider::MapTypeRectangleAreas:
            result = write_typed<location_provider::RectangleAreaMap>(value);
            break;
        // An unknown type also yields null rather than an object without a "type".
        default:
            return Json::Value();
    }
    // Set after the typed form is built, so it replaces any "type" key the typed serializer wrote;
    // a points map, for example, ends up with "type": 1.
    result["type"] = static_cast<Json::Int>(type);
    return result;
}

Map Serializer<Map>::deserialize(const Json::Value& value) {
    const Json::Value& type = value["type"];
    // A missing "type" reads as a bitmap, and unknown values fall to the default branch too, so an
    // object with, say, "type": 7 goes to the bitmap reader.
    switch (type.isNull() ? location_provider::MapTypeBitmap8Bit : type.asInt()) {
        case location_provider::MapTypePoints:
            return Serializer<location_provider::PointsMap>::deserialize(value);
        case location_provider::MapTypeImageFeatures:
            return Serializer<location_provider::ImageFeaturesMap>::deserialize(value);
        case location_provider::MapTypeRectangleAreas:
            return Serializer<location_provider::RectangleAreaMap>::deserialize(value);
        default:
            return Serializer<location_provider::BitmapMap>::deserialize(value);
    }
}

}  // namespace vexa::system::serialization::json
