/*
 * Defines the pose layer's type text; clear drops every pose before the base empties the metadata
 * and cached texts.
 */
#include "vexa/robot_platforms/objects/pose_map_layer.h"

namespace vexa::robot_platforms::objects {

const std::string PoseMapLayer::Type = "vnd.kestova.map-layer/vnd.pose-map+binary";

void PoseMapLayer::clear() {
    poses_.clear();
    MapLayer::clear();
}

}  // namespace vexa::robot_platforms::objects
