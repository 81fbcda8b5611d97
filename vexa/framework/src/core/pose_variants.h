// Poses tagged for localisation: by key-frame id, by weight, by time, and by the visual tags
// through which the pose was seen. Key frames compare by id alone; the others sort like Pose.
#pragma once

#include <cstdint>
#include <vector>

#include "core/pose.h"

namespace vexa::core {

class KeyFramePose {
public:
    KeyFramePose();
    KeyFramePose(std::uint64_t id, const Pose& pose);
    KeyFramePose(std::uint64_t id, std::uint64_t timestamp, const Pose& pose);

    std::uint64_t id() const { return id_; }
    std::uint64_t& id() { return id_; }
    std::uint64_t timestamp() const { return timestamp_; }
    std::uint64_t& timestamp() { return timestamp_; }
    Pose pose() const { return pose_; }
    Pose& pose() { return pose_; }

    // A key frame is identified by its id; timestamp and pose take no part.
    bool operator<(const KeyFramePose& other) const { return id_ < other.id_; }
    bool operator>(const KeyFramePose& other) const { return id_ > other.id_; }
    bool operator==(const KeyFramePose& other) const { return id_ == other.id_; }

private:
    std::uint64_t id_;
    std::uint64_t timestamp_;
    Pose pose_;
};

class WeightedPose {
public:
    WeightedPose();
    WeightedPose(float weight, const Pose& pose);

    float weight() const { return weight_; }
    float& weight() { return weight_; }
    Pose pose() const { return pose_; }
    Pose& pose() { return pose_; }

    bool operator==(const WeightedPose& other) const;
    // Orders by the pose only (y, then x).
    bool operator<(const WeightedPose& other) const { return pose_ < other.pose_; }

private:
    float weight_;
    Pose pose_;
};

class TimedPose {
public:
    TimedPose();
    TimedPose(std::uint64_t timestamp, const Pose& pose);

    std::uint64_t timestamp() const { return timestamp_; }
    std::uint64_t& timestamp() { return timestamp_; }
    Pose pose() const { return pose_; }
    Pose& pose() { return pose_; }

    bool operator==(const TimedPose& other) const;
    // Orders by the pose only (y, then x).
    bool operator<(const TimedPose& other) const { return pose_ < other.pose_; }

private:
    std::uint64_t timestamp_;
    Pose pose_;
};

struct VisualTagPose {
    std::vector<std::int32_t> tagIds;
    Pose pose;
};

}  // namespace vexa::core
