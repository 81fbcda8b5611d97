/*
 * Setters write the metadata entry and the cached text together so that the getters and the saved
 * metadata agree.
 */
#include "vexa/robot_platforms/objects/map_layer.h"

namespace vexa::robot_platforms::objects {

MapLayer::~MapLayer() = default;

void MapLayer::setName(const std::string& name) {
    metadata_.set("name", name);
    name_ = name;
}

void MapLayer::setUsage(const std::string& usage) {
    metadata_.set("usage", usage);
    usage_ = usage;
}

void MapLayer::setType(const std::string& type) {
    metadata_.set("type", type);
    type_ = type;
}

void MapLayer::clear() {
    // Clearing the whole dictionary also drops keys that derived layers set, such as the grid
    // geometry or the feature type.
    metadata_.dict().clear();
    name_.clear();
    usage_.clear();
    type_.clear();
}

void UnknownMapLayer::clear() {
    rawBody_.clear();
    MapLayer::clear();
}

}  // namespace vexa::robot_platforms::objects
