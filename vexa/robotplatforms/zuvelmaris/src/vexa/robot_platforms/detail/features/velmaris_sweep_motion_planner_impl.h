// The sweep feature over the asynchronous client (core platform only): the swept area and the
// starts of whole-map and region sweeps, which return the sweep action to follow.
#pragma once

#include <boost/shared_ptr.hpp>

#include "actions/sweep_move_action.h"
#include "features/sweep_motion_planner/sweep_motion_planner.h"
#include "vexa/robot_platforms/detail/features/velmaris_feature_impl.h"

namespace vexa::robot_platforms::detail {

// A start whose answer the controller describes as an action of another kind gives an empty
// handle; that action keeps running.
class VelmarisSweepMotionPlannerImpl
    : public VelmarisFeatureImpl<features::detail::SweepMotionPlannerImpl> {
public:
    explicit VelmarisSweepMotionPlannerImpl(boost::shared_ptr<VelmarisAsyncClient> client);

    float getSweepArea() override;
    actions::SweepMoveAction startSweep() override;
    actions::SweepMoveAction startRegionSweep(const features::SweepMotionOptions& options) override;
};

}  // namespace vexa::robot_platforms::detail
