// Riding elevators: which door, how to stand inside, where the robot is relative to an
// elevator, and the options of entering and leaving one.
#pragma once

#include <cstdint>

#include <boost/optional/optional.hpp>

#include "features/motion_planner/move_options.h"

namespace vexa::features::motion_planner {

enum ElevatorDoor : std::int32_t {
    ElevatorDoorFront = 0,
    ElevatorDoorRear = 1,
};

enum ElevatorStoppingYaw : std::int32_t {
    ElevatorStoppingYawFaceToFrontDoor = 0,
    ElevatorStoppingYawFaceToRearDoor = 1,
};

enum PositionalRelationToElevator : std::int32_t {
    PositionalRelationToElevatorUnknown = 0,
    PositionalRelationToElevatorInElevator = 1,
    PositionalRelationToElevatorCloseToElevator = 2,
    PositionalRelationToElevatorOutOfElevator = 3,
};

// Whether the relation is computed for the robot's centre point or for its whole footprint.
enum PoseToElevatorCalcFlag : std::int32_t {
    PoseToElevatorCalcFlagWithPoint = 0,
    PoseToElevatorCalcFlagWithBlock = 1,
};

struct EnterElevatorActionOptions {
    // Unset optionals start with zeroed storage: boost::optional copies a scalar's storage
    // whether it is set or not, and copying uninitialized bytes is what GCC warns about.
    boost::optional<std::int32_t> timeout_in_ms{false, 0};
    ElevatorDoor elevator_door_flag = ElevatorDoorFront;
    ElevatorStoppingYaw elevator_stopping_yaw = ElevatorStoppingYawFaceToFrontDoor;
    boost::optional<bool> use_conservative_mode{false, false};
    MoveOptionFlag flags = MoveOptionFlagNone;
};

struct LeaveElevatorActionOptions {
    boost::optional<std::int32_t> timeout_in_ms{false, 0};
    boost::optional<std::int32_t> arrive_door_timeout_in_ms{false, 0};
    boost::optional<std::int32_t> search_path_timeout_in_ms{false, 0};
    boost::optional<std::int32_t> on_elevator_door_timeout_in_ms{false, 0};
    ElevatorDoor elevator_door_flag = ElevatorDoorFront;
    bool if_need_reach_milestone = true;
    MoveOptions move_options;
};

}  // namespace vexa::features::motion_planner
