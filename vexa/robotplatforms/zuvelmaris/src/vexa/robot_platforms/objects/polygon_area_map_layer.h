// Polygon areas: an id, the vertices (x and y carry meaning) and metadata per area. `count`
// mirrors the number of vertices, which a file stores in one byte.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/location.h"
#include "core/metadata.h"
#include "vexa/robot_platforms/objects/map_layer.h"

namespace vexa::robot_platforms::objects {

struct polygonArea {
    std::uint32_t id = 0;
    // Equals vertices.size(), so at most 255.
    std::uint8_t count = 0;
    std::deque<core::Location> vertices;
    core::Metadata metadata;
};

class PolygonAreaMapLayer : public MapLayer {
public:
    static const std::string Type;

    std::vector<polygonArea>& areas() { return areas_; }
    const std::vector<polygonArea>& areas() const { return areas_; }

    void clear() override;

private:
    std::vector<polygonArea> areas_;
};

}  // namespace vexa::robot_platforms::objects
