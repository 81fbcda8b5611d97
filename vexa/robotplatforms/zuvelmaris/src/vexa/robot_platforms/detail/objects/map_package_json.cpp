/*
 * Converts MapPackage to and from JSON. The writer chooses between "map" and "area" by whether the
 * map tests true and whether the area is empty. The reader chooses a constructor by which of those
 * keys is present, so a package whose empty area was left out comes back as one built without an
 * area.
 */
#include "vexa/robot_platforms/detail/objects/map_package_json.h"

#include <json/value.h>

#include "core/rectangle_json.h"
#include "features/location_provider/map_json.h"

namespace vexa::system::serialization::json {
namespace {

typedef vexa::robot_platforms::detail::objects::MapPackage MapPackage;

// Below this an area is no area: the controller takes a missing area as "everything".
constexpr float kSmallestAreaExtent = 1.1920929e-07f;

// Negative extents count as empty too.
bool is_empty_area(const MapPackage::RectangleF& area) {
    // A NaN extent compares false and so counts as an area.
    return area.width() <= kSmallestAreaExtent && area.height() <= kSmallestAreaExtent;
}

}  // namespace

Json::Value Serializer<MapPackage>::serialize(const MapPackage& package) {
    Json::Value json;
    json["type"] = static_cast<Json::Int>(package.type);
    json["kind"] = static_cast<Json::Int>(package.kind);
    json["partially"] = package.partially;
    // This tests the map itself, not hasMap.
    if (package.map) {
        json["map"] = Serializer<MapPackage::Map>::serialize(package.map);
    } else if (!is_empty_area(package.area)) {
        json["area"] = Serializer<MapPackage::RectangleF>::serialize(package.area);
    }
    return json;
}

MapPackage Serializer<MapPackage>::deserialize(const Json::Value& json) {
    // A missing "type" or "kind" reads as 0, since jsoncpp's asInt gives 0 for a null value.
    const auto type = static_cast<MapPackage::MapType>(json["type"].asInt());
    const auto kind = static_cast<MapPackage::MapKind>(json["kind"].asInt());
    if (json.isMember("map")) {
        return MapPackage(Serializer<MapPackage::Map>::deserialize(json["map"]), type, kind,
                          json["partially"].asBool());
    }
    if (json.isMember("area")) {
        return MapPackage(type, Serializer<MapPackage::RectangleF>::deserialize(json["area"]),
                          kind);
    }
    // For example, {"type":1,"kind":10} alone ends here, with the two-argument query constructor.
    return MapPackage(type, kind);
}

}  // namespace vexa::system::serialization::json
