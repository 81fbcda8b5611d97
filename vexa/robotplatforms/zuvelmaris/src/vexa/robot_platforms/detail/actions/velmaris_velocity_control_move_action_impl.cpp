#include "vexa/robot_platforms/detail/actions/velmaris_velocity_control_move_action_impl.h"

#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {
namespace {

// A velocity command is stale after this; the caller sends the next one instead of waiting.
constexpr int kSetVelocityTimeoutMs = 1000;

}  // namespace

void VelmarisVelocityControlMoveActionImpl::setVelocity(float vx, float vy, float omega) {
    callWithin(kSetVelocityTimeoutMs, &VelmarisAsyncClient::asyncSetVelocity, actionId_, vx, vy,
               omega);
}

}  // namespace vexa::robot_platforms::detail
