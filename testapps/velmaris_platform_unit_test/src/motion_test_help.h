// Pure computations and texts of the motion checks, shared by the conformance suite and the
// exerciser.
#pragma once

#include "core/location.h"
#include "core/pose.h"

// The point 1 m straight behind the robot: the robot-frame vector (-1, 0) turned by the yaw, with
// sine, cosine and the turned vector in single precision, added to the pose's x and y in double
// precision; z is the pose's.
vexa::core::Location locationBehind(const vexa::core::Pose& pose);

// The failure text of a check that compares action ids with those of velocity control when the
// controller answered velocity control with no velocity-control action (none, or one of another
// kind), as a controller that refuses it while docked does.
extern const char* const kNoVelocityControlAction;
