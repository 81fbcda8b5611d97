/*
 * Forwards each move-action query from the handle to the MoveActionImpl it holds, fetched through
 * requireImpl_ with this class's ImplType, and returns the result unchanged; the handle adds no
 * fields of its own.
 */
#include "actions/move_action.h"

namespace vexa::actions {

using features::motion_planner::Path;

namespace detail {

MoveActionImpl::MoveActionImpl() {}

MoveActionImpl::~MoveActionImpl() {}

}  // namespace detail

MoveAction::MoveAction() {
    nameHandleClass_(this);
}

// Also reached by the sweep and velocity-control handles, whose implementation pointers convert to
// this base type on the way up.
MoveAction::MoveAction(const boost::shared_ptr<ImplType>& impl) : Action(impl) {
    nameHandleClass_(this);
}

MoveAction::MoveAction(const MoveAction& other) = default;

MoveAction& MoveAction::operator=(const MoveAction& other) = default;

MoveAction::~MoveAction() {}

Path MoveAction::getRemainingPath() const {
    return requireImpl_<ImplType>()->getRemainingPath();
}

Path MoveAction::getRemainingMilestones() const {
    return requireImpl_<ImplType>()->getRemainingMilestones();
}

int MoveAction::getRunTime() const {
    return requireImpl_<ImplType>()->getRunTime();
}

}  // namespace vexa::actions
