// Docks or points of interest: named pose entries, held in the order of their names.
#pragma once

#include <map>
#include <string>

#include "core/pose_entry.h"
#include "vexa/robot_platforms/objects/map_layer.h"

namespace vexa::robot_platforms::objects {

class PoseMapLayer : public MapLayer {
public:
    static const std::string Type;

    std::map<std::string, core::PoseEntry>& poses() { return poses_; }
    const std::map<std::string, core::PoseEntry>& poses() const { return poses_; }

    void clear() override;

private:
    std::map<std::string, core::PoseEntry> poses_;
};

}  // namespace vexa::robot_platforms::objects
