// The action of velocity control: the caller steers the robot by setting its velocity until it
// cancels the action.
#pragma once

#include <boost/shared_ptr.hpp>

#include "actions/move_action.h"

namespace vexa::actions {
namespace detail {

class VelocityControlMoveActionImpl : public MoveActionImpl {
public:
    VelocityControlMoveActionImpl();
    ~VelocityControlMoveActionImpl() override;

    virtual void setVelocity(float vx, float vy, float omega) = 0;
};

}  // namespace detail

// Every operation but isEmpty and operator bool requires a handle that holds a velocity-control
// implementation.
class VelocityControlMoveAction : public MoveAction {
public:
    typedef detail::VelocityControlMoveActionImpl ImplType;

    VelocityControlMoveAction();
    explicit VelocityControlMoveAction(
        const boost::shared_ptr<detail::VelocityControlMoveActionImpl>& impl);
    VelocityControlMoveAction(const VelocityControlMoveAction& other);
    VelocityControlMoveAction& operator=(const VelocityControlMoveAction& other);
    ~VelocityControlMoveAction();

    // Velocities in the robot's units: vx and vy along and across its heading, omega turning.
    void setVelocity(float vx, float vy, float omega) const;
};

}  // namespace vexa::actions
