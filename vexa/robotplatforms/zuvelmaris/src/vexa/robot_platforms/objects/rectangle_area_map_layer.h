// Rectangle areas (oriented bands with a usage and metadata) and the layer's id. The layer
// records "id" and the entry layout "version" in its metadata; a file reader uses "version" to
// tell current entries from legacy ones. A layer whose "version" names a later layout keeps its
// file body as stored, so that it is written back unchanged.
#pragma once

#include <cstdint>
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

    // The body of a file section whose "version" is above Version, as stored; written back as
    // long as the layer holds no areas.
    std::vector<std::uint8_t>& rawBody() { return rawBody_; }
    const std::vector<std::uint8_t>& rawBody() const { return rawBody_; }

    // The id stays, although its metadata entry and "version" go.
    void clear() override;

private:
    std::vector<features::artifact_provider::RectangleArea> areas_;
    std::string id_;
    std::vector<std::uint8_t> rawBody_;
};

}  // namespace vexa::robot_platforms::objects
