/*
 * Holds map-level metadata beside a list of shared layers and picks layers out of that list by
 * their metadata. The "default" key of the map's own metadata marks a multi-floor map and gives
 * the order value of its default floor. filterMaps reads that value through isMultiFloorMap and,
 * without conditions, keeps the layers whose "order" equals it; with conditions it keeps the
 * layers the local matcher accepts.
 */
#include "vexa/robot_platforms/objects/composite_map.h"

#include <utility>

namespace vexa::robot_platforms::objects {

namespace {

const char* const kCompositeMapDefaultKey = "default";

// Every condition must hold, so an empty condition map matches any layer; a key absent from the
// layer's metadata fails the match whatever value is wanted.
bool compositeMapLayerMatches(const MapLayer& layer,
                              const std::map<std::string, std::string>& conditions) {
    const core::Metadata::Dictionary& dict = layer.metadata().dict();
    for (const auto& [key, wanted] : conditions) {
        const auto it = dict.find(key);
        if (it == dict.end() || it->second != wanted) {
            return false;
        }
    }
    return true;
}

}  // namespace

CompositeMap::CompositeMap(core::Metadata metadata, std::vector<boost::shared_ptr<MapLayer>> maps)
    : metadata_(std::move(metadata)), maps_(std::move(maps)) {}

bool CompositeMap::isMultiFloorMap() const {
    return metadata_.dict().count(kCompositeMapDefaultKey) != 0;
}

bool CompositeMap::isMultiFloorMap(std::string& defaultOrder) const {
    return metadata_.tryGet(kCompositeMapDefaultKey, defaultOrder);
}

std::vector<boost::shared_ptr<MapLayer>> CompositeMap::filterMaps(
    const std::map<std::string, std::string>& conditions) const {
    std::string defaultOrder;
    const bool multiFloor = isMultiFloorMap(defaultOrder);
    // A single-floor map with no conditions returns the whole list, sharing the same layer
    // objects.
    if (!multiFloor && conditions.empty()) {
        return maps_;
    }
    std::vector<boost::shared_ptr<MapLayer>> kept;
    for (const boost::shared_ptr<MapLayer>& layer : maps_) {
        const bool keep = conditions.empty() ? layer->metadata().get("order") == defaultOrder
                                             : compositeMapLayerMatches(*layer, conditions);
        if (keep) {
            kept.push_back(layer);
        }
    }
    return kept;
}

}  // namespace vexa::robot_platforms::objects
