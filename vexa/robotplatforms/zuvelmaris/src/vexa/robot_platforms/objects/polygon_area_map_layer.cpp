/*
 * Defines the polygon layer's type text; clear drops every area before the base empties the
 * metadata and cached texts.
 */
#include "vexa/robot_platforms/objects/polygon_area_map_layer.h"

namespace vexa::robot_platforms::objects {

const std::string PolygonAreaMapLayer::Type = "vnd.kestova.map-layer/vnd.polygon-map+binary";

void PolygonAreaMapLayer::clear() {
    areas_.clear();
    MapLayer::clear();
}

}  // namespace vexa::robot_platforms::objects
