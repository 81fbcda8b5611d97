/*
 * Defines the points layer's type text; clear drops every point before the base empties the
 * metadata and cached texts.
 */
#include "vexa/robot_platforms/objects/points_map_layer.h"

namespace vexa::robot_platforms::objects {

const std::string PointsMapLayer::Type = "vnd.kestova.map-layer/vnd.points-map+binary";

void PointsMapLayer::clear() {
    points_.clear();
    MapLayer::clear();
}

}  // namespace vexa::robot_platforms::objects
