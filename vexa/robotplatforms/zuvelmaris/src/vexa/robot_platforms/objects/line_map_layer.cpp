/*
 * Defines the line layer's type text; clear drops every line before the base empties the metadata
 * and cached texts.
 */
#include "vexa/robot_platforms/objects/line_map_layer.h"

namespace vexa::robot_platforms::objects {

const std::string LineMapLayer::Type = "vnd.kestova.map-layer/vnd.line-map+binary";

void LineMapLayer::clear() {
    lines_.clear();
    MapLayer::clear();
}

}  // namespace vexa::robot_platforms::objects
