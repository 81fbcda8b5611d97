// The action of velocity control over the asynchronous client: the move queries plus the velocity
// command.
#pragma once

#include "actions/velocity_control_move_action.h"
#include "vexa/robot_platforms/detail/actions/velmaris_move_action_impl.h"

namespace vexa::robot_platforms::detail {

class VelmarisVelocityControlMoveActionImpl
    : public VelmarisMoveActionBase<actions::detail::VelocityControlMoveActionImpl> {
public:
    using VelmarisMoveActionBase::VelmarisMoveActionBase;

    // Waits 1000 ms for the controller: a velocity command is stale after that.
    void setVelocity(float vx, float vy, float omega) override;
};

// Instantiated once, with the move operations, in velmaris_move_action_impl.cpp.
extern template class VelmarisMoveActionBase<actions::detail::VelocityControlMoveActionImpl>;

}  // namespace vexa::robot_platforms::detail
