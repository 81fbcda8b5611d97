/*
 * Implements the sweep-planning feature in two parts. The implementation base gives its id, its
 * description and an empty dependency list. The handle passes each of its three operations to the
 * platform implementation through requireImpl_ and returns what comes back.
 */
#include "features/sweep_motion_planner/sweep_motion_planner.h"

namespace vexa::features {

using actions::SweepMoveAction;

namespace detail {

SweepMotionPlannerImpl::SweepMotionPlannerImpl() {}

SweepMotionPlannerImpl::~SweepMotionPlannerImpl() {}

std::string SweepMotionPlannerImpl::featureId() {
    return "vexa.features.sweep_motion_planner";
}

std::string SweepMotionPlannerImpl::description() {
    return "Sweep Motion Planner plan motion of vacuum robots";
}

std::vector<std::string> SweepMotionPlannerImpl::dependencies() {
    return {};
}

}  // namespace detail

// Both constructors call nameHandleClass_ with this; the copy constructor and assignment are
// defaulted and do not call it.
SweepMotionPlanner::SweepMotionPlanner() {
    nameHandleClass_(this);
}

SweepMotionPlanner::SweepMotionPlanner(const boost::shared_ptr<ImplType>& impl) : Feature(impl) {
    nameHandleClass_(this);
}

SweepMotionPlanner::SweepMotionPlanner(const SweepMotionPlanner& other) = default;

SweepMotionPlanner& SweepMotionPlanner::operator=(const SweepMotionPlanner& other) = default;

SweepMotionPlanner::~SweepMotionPlanner() {}

float SweepMotionPlanner::getSweepArea() const {
    return requireImpl_<ImplType>()->getSweepArea();
}

// The action comes back from the implementation unchanged; startSweep passes no options, while
// startRegionSweep passes on the caller's options.
SweepMoveAction SweepMotionPlanner::startSweep() const {
    return requireImpl_<ImplType>()->startSweep();
}

SweepMoveAction SweepMotionPlanner::startRegionSweep(const SweepMotionOptions& options) const {
    return requireImpl_<ImplType>()->startRegionSweep(options);
}

}  // namespace vexa::features
