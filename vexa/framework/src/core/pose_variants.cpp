/*
 * Implements the constructors and equality of the tagged pose variants; every numeric field starts
 * at zero, and a pose that is not given is Pose's default.
 */
#include "core/pose_variants.h"

namespace vexa::core {

KeyFramePose::KeyFramePose() : id_(0), timestamp_(0) {}

// The timestamp is zero when only an id and a pose are given.
KeyFramePose::KeyFramePose(std::uint64_t id, const Pose& pose)
    : id_(id), timestamp_(0), pose_(pose) {}

KeyFramePose::KeyFramePose(std::uint64_t id, std::uint64_t timestamp, const Pose& pose)
    : id_(id), timestamp_(timestamp), pose_(pose) {}

WeightedPose::WeightedPose() : weight_(0) {}

WeightedPose::WeightedPose(float weight, const Pose& pose) : weight_(weight), pose_(pose) {}

// Equality also compares the weight, unlike the ordering, so two poses can be neither less than
// the other and still be unequal.
bool WeightedPose::operator==(const WeightedPose& other) const {
    return weight_ == other.weight_ && pose_ == other.pose_;
}

TimedPose::TimedPose() : timestamp_(0) {}

TimedPose::TimedPose(std::uint64_t timestamp, const Pose& pose)
    : timestamp_(timestamp), pose_(pose) {}

bool TimedPose::operator==(const TimedPose& other) const {
    return timestamp_ == other.timestamp_ && pose_ == other.pose_;
}

}  // namespace vexa::core
