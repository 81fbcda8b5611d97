/*
 * Implements the rectangle-area layer's constructor, setId and clear; setId keeps id_ and the "id"
 * metadata entry equal.
 */
#include "vexa/robot_platforms/objects/rectangle_area_map_layer.h"

#include <cstdint>

namespace vexa::robot_platforms::objects {

const std::string RectangleAreaMapLayer::Type =
    "vnd.kestova.map-layer/vnd.rectangle-area-map-v2+binary";

RectangleAreaMapLayer::RectangleAreaMapLayer() {
    setId(std::string());
    // Cast so the entry is stored as a 32-bit integer whatever the width of int.
    metadata().set("version", static_cast<std::int32_t>(Version));
}

void RectangleAreaMapLayer::setId(const std::string& id) {
    metadata().set("id", id);
    id_ = id;
}

void RectangleAreaMapLayer::clear() {
    areas_.clear();
    rawBody_.clear();
    MapLayer::clear();
}

}  // namespace vexa::robot_platforms::objects
