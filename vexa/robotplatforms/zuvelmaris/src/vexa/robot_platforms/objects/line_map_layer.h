// Virtual walls or tracks: named line segments, held in the order of their names.
#pragma once

#include <map>
#include <string>

#include "core/location.h"
#include "core/metadata.h"
#include "vexa/robot_platforms/objects/map_layer.h"

namespace vexa::robot_platforms::objects {

// One segment; only x and y of its ends carry meaning. Producers use the key under which the
// layer holds it as its name.
struct Line {
    std::string name;
    core::Location start;
    core::Location end;
    core::Metadata metadata;
};

class LineMapLayer : public MapLayer {
public:
    static const std::string Type;

    std::map<std::string, Line>& lines() { return lines_; }
    const std::map<std::string, Line>& lines() const { return lines_; }

    void clear() override;

private:
    std::map<std::string, Line> lines_;
};

}  // namespace vexa::robot_platforms::objects
