// Switches the robot's movement on or off on the controller and reads the setting back.
#pragma once

namespace vexa::features {

class MovementController {
public:
    virtual ~MovementController() = default;

    // Returns the controller's answer; false is an answer, not a failure.
    virtual bool setMovementEnable(bool enable) = 0;
    virtual bool getMovementEnable() = 0;
};

}  // namespace vexa::features
