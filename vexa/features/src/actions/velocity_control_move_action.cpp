/*
 * Forwards velocity commands from the handle to the VelocityControlMoveActionImpl it holds,
 * fetched through requireImpl_ with this class's ImplType; the path, milestone and run-time
 * queries come from MoveAction. The handle adds no fields.
 */
#include "actions/velocity_control_move_action.h"

namespace vexa::actions {

namespace detail {

VelocityControlMoveActionImpl::VelocityControlMoveActionImpl() {}

VelocityControlMoveActionImpl::~VelocityControlMoveActionImpl() {}

}  // namespace detail

VelocityControlMoveAction::VelocityControlMoveAction() {
    nameHandleClass_(this);
}

VelocityControlMoveAction::VelocityControlMoveAction(const boost::shared_ptr<ImplType>& impl)
    : MoveAction(impl) {
    nameHandleClass_(this);
}

VelocityControlMoveAction::VelocityControlMoveAction(const VelocityControlMoveAction& other) =
    default;

VelocityControlMoveAction& VelocityControlMoveAction::operator=(
    const VelocityControlMoveAction& other) = default;

VelocityControlMoveAction::~VelocityControlMoveAction() {}

// Const, since the command changes the action through its implementation and not the handle; the
// three values pass through unchecked.
void VelocityControlMoveAction::setVelocity(float vx, float vy, float omega) const {
    requireImpl_<ImplType>()->setVelocity(vx, vy, omega);
}

}  // namespace vexa::actions
