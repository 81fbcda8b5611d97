// Switches the robot's movement on or off on the controller and reads the setting, each one
// awaited call of at most 30000 ms. Holds only its client, so calls may overlap.
#pragma once

#include <boost/shared_ptr.hpp>

#include "features/movement_controller.h"
#include "vexa/robot_platforms/detail/velmaris_client_calls.h"

namespace vexa::robot_platforms {

class VelmarisMovementController : public features::MovementController,
                                   private detail::VelmarisClientCalls {
public:
    explicit VelmarisMovementController(boost::shared_ptr<detail::VelmarisAsyncClient> client);
    ~VelmarisMovementController() override;

    bool setMovementEnable(bool enable) override;
    bool getMovementEnable() override;
};

}  // namespace vexa::robot_platforms
