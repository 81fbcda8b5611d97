// The state of a running action as the controller reports it. Waiting for an action ends on
// ActionStatusFinished, ActionStatusStopped or ActionStatusError. Values outside the list are
// carried unchanged, since the controller may report states this kit does not know.
#pragma once

#include <cstdint>

namespace vexa::core {

enum ActionStatus : std::int32_t {
    ActionStatusWaitingForStart = 0,
    ActionStatusRunning = 1,
    ActionStatusFinished = 2,
    ActionStatusPaused = 3,
    ActionStatusStopped = 4,
    ActionStatusError = 5,
};

}  // namespace vexa::core
