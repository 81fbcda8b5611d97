/*
 * Switches movement on the controller on or off and reads the setting back, forwarding each call
 * to the asynchronous client through the inherited call helper, which waits for the reply and
 * returns its value.
 */
#include "vexa/robot_platforms/velmaris_movement_controller.h"

#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms {

VelmarisMovementController::VelmarisMovementController(
    boost::shared_ptr<detail::VelmarisAsyncClient> client)
    : detail::VelmarisClientCalls(client) {}

VelmarisMovementController::~VelmarisMovementController() = default;

bool VelmarisMovementController::setMovementEnable(bool enable) {
    // The awaited reply value is returned as the result.
    return call(&detail::VelmarisAsyncClient::asyncSetMovementEnable, enable);
}

bool VelmarisMovementController::getMovementEnable() {
    // The read takes no arguments.
    return call(&detail::VelmarisAsyncClient::asyncGetMovementEnable);
}

}  // namespace vexa::robot_platforms
