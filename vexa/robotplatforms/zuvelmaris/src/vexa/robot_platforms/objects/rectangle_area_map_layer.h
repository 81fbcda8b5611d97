// Rectangle areas (oriented bands with a usage and metadata) and the layer's id. The layer
// records "id" and the entry layout "version" in its metadata; a file reader uses "version" to
// tell current entries from legacy ones.
#pragma once

#include <string>
#include <vector>

#include "features/artifact_provider/rectangle_area.h"
#include "vexa/robot_platforms/objects/map_layer.h"

namespace vexa::robot_platforms::objects {

class RectangleAreaMapLayer : public MapLayer {
public:
    static const std::string Type;
    // The entry layout this system writes.
    static const int Version = 1;

    // Records "id" as the empty text and "version" as Version.
    RectangleAreaMapLayer();

    std::vector<features::artifact_provider::RectangleArea>& areas() { return areas_; }
    const std::vector<features::artifact_provider::RectangleArea>& areas() const { return areas_; }

    std::string getId() const { return id_; }
    void setId(const std::string& id);

    // The id stays, although its metadata entry and "version" go.
    void clear() override;

private:
    std::vector<features::artifact_provider::RectangleArea> areas_;
    std::string id_;
};

}  // namespace vexa::robot_platforms::objects
