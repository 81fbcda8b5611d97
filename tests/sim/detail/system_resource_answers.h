// The simulated robot's system-resource state that the platform programs check: its system
// parameters (known names with their allowed values), health errors that clearing removes, and the
// network configuration and status. The command table's rows call these.
#pragma once

#include <json/value.h>

#include "sim/detail/robot_data.h"

namespace vexa::test::sim::detail {

// What a robot reports when it starts: a moving speed of "medium", two health errors, and a
// station connection.
void seed_system_resource(RobotData& robot);

// "getsystemparameter": the value, or invalid_arguments for a name the robot does not have.
Json::Value get_system_parameter(RobotData& robot, const Json::Value& args);
// "setsystemparameter": false for a value a known parameter does not allow and, when the robot's
// parameters are fixed, for a name it does not have; otherwise stores the value.
Json::Value set_system_parameter(RobotData& robot, const Json::Value& args);

// "getrobothealth": the flags follow the levels of the errors still reported.
Json::Value robot_health(const RobotData& robot);
// "clearrobothealth" (the error id): removes the errors with that id; an unknown id changes
// nothing.
Json::Value clear_robot_health(RobotData& robot, const Json::Value& args);

// "confignetwork": mode 0 joins the network named by "ssid" (none: not connected), mode 1 opens an
// access point named by "ssid" (refused without one), mode 2 turns the network off; other modes
// are refused. The password is never reported back.
Json::Value configure_network(RobotData& robot, const Json::Value& args);
// "restartmodule": soft (0) and hard (1) restarts are accepted; the connection stays up.
Json::Value restart_module(RobotData& robot, const Json::Value& args);

}  // namespace vexa::test::sim::detail
