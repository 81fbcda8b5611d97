/*
 * Forwards each sweep call to the asynchronous client through call. The area comes back as the
 * awaited float. Both starts pass the awaited action through narrowedAction to get a sweep action.
 */
#include "vexa/robot_platforms/detail/features/velmaris_sweep_motion_planner_impl.h"

#include <utility>

#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {

VelmarisSweepMotionPlannerImpl::VelmarisSweepMotionPlannerImpl(
    boost::shared_ptr<VelmarisAsyncClient> client)
    : VelmarisFeatureImpl(std::move(client)) {}

float VelmarisSweepMotionPlannerImpl::getSweepArea() {
    return call(&VelmarisAsyncClient::asyncGetSweepArea);
}

actions::SweepMoveAction VelmarisSweepMotionPlannerImpl::startSweep() {
    return narrowedAction<actions::SweepMoveAction>(call(&VelmarisAsyncClient::asyncStartSweep));
}

actions::SweepMoveAction VelmarisSweepMotionPlannerImpl::startRegionSweep(
    const features::SweepMotionOptions& options) {
    // The region options are forwarded unchanged; the whole-map start sends no arguments.
    return narrowedAction<actions::SweepMoveAction>(
        call(&VelmarisAsyncClient::asyncStartRegionSweep, options));
}

}  // namespace vexa::robot_platforms::detail
