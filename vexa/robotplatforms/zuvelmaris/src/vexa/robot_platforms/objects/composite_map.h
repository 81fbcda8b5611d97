// A whole robot map: map-level metadata and the layers in file order. A map whose metadata holds
// "default" spans several floors; its layers carry "order", and the default floor's layers are
// those whose "order" equals "default". Copies share the layer objects.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/metadata.h"
#include "vexa/robot_platforms/objects/map_layer.h"

namespace vexa::robot_platforms::objects {

class CompositeMap {
public:
    CompositeMap() = default;
    CompositeMap(const CompositeMap& other) = default;
    CompositeMap(core::Metadata metadata, std::vector<boost::shared_ptr<MapLayer>> maps);

    core::Metadata& metadata() { return metadata_; }
    const core::Metadata& metadata() const { return metadata_; }
    std::vector<boost::shared_ptr<MapLayer>>& maps() { return maps_; }
    const std::vector<boost::shared_ptr<MapLayer>>& maps() const { return maps_; }

    bool isMultiFloorMap() const;
    // When true, also hands out the default floor's order text; otherwise leaves it untouched.
    bool isMultiFloorMap(std::string& defaultOrder) const;

    // With conditions: the layers whose metadata holds every key with exactly that value. Without:
    // every layer of a single-floor map, or the default floor's layers of a multi-floor map.
    std::vector<boost::shared_ptr<MapLayer>> filterMaps(
        const std::map<std::string, std::string>& conditions) const;

private:
    core::Metadata metadata_;
    std::vector<boost::shared_ptr<MapLayer>> maps_;
};

}  // namespace vexa::robot_platforms::objects
