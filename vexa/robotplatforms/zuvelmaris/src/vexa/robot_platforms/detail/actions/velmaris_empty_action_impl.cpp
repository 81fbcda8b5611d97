/*
 * Fills in the empty action's answers that need more than a literal: a completed stage and empty
 * paths.
 */
#include "vexa/robot_platforms/detail/actions/velmaris_empty_action_impl.h"

#include <boost/make_shared.hpp>

#include "vexa/robot_platforms/detail/actions/velmaris_sweep_action_impl.h"

namespace vexa::robot_platforms::detail {

VelmarisEmptyActionImpl::VelmarisEmptyActionImpl(
    const boost::shared_ptr<VelmarisAsyncClient>& client)
    : client_(client) {}

std::string VelmarisEmptyActionImpl::getStage() {
    // Reports the sweep completion text, so code that watches sweep stages sees this action as
    // done.
    return SweepStage::complete;
}

features::motion_planner::Path VelmarisEmptyActionImpl::getRemainingPath() {
    // A fresh, empty path on each call; the milestones reuse it.
    return features::motion_planner::Path(
        boost::make_shared<features::motion_planner::detail::PathImpl>());
}

features::motion_planner::Path VelmarisEmptyActionImpl::getRemainingMilestones() {
    return getRemainingPath();
}

}  // namespace vexa::robot_platforms::detail
