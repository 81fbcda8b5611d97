// A named pose with tags, flags and metadata: the record in which points of interest and home
// docks travel. Plain copyable value; a copy owns its own tags and metadata.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/metadata.h"
#include "core/pose.h"

namespace vexa::core {

class PoseEntry {
public:
    PoseEntry();

    const std::string& name() const { return name_; }
    std::string& name() { return name_; }
    const std::vector<std::string>& tags() const { return tags_; }
    std::vector<std::string>& tags() { return tags_; }
    const Pose& pose() const { return pose_; }
    Pose& pose() { return pose_; }
    std::uint8_t flags() const { return flags_; }
    std::uint8_t& flags() { return flags_; }
    const Metadata& metadata() const { return metadata_; }
    Metadata& metadata() { return metadata_; }

private:
    std::string name_;
    std::vector<std::string> tags_;
    Pose pose_;
    std::uint8_t flags_;
    Metadata metadata_;
};

}  // namespace vexa::core
