/*
 * Fills a RobotState with the extra content the simulator program's robot carries, all written
 * into the robot's data through one withData call so the map pieces go in together. The two
 * helpers build the JSON members that the home dock list, the point of interest and the anchors
 * points map hold. The anchors object takes its timestamp from the robot's data and is stored
 * under otherMaps by its map kind, beside the bitmap maps.
 */
#include "sim/program_robot.h"

#include <json/value.h>

#include "sim/detail/robot_data.h"
#include "sim/detail/wire_forms.h"

namespace vexa::test::sim {

namespace {

// The map kind of radio anchors and the map type of point lists.
constexpr int kProgramRobotAnchorMapKind = 20;
constexpr int kProgramRobotPointsMapType = 1;

// Builds a named pose entry with zero flags; a null tag leaves "tags" an empty array and a null
// key leaves "metadata" an empty object, so at most one of each is set.
Json::Value program_robot_pose_entry(const char* name, const SimPose& pose, const char* tag,
                                     const char* key, const char* value) {
    Json::Value entry(Json::objectValue);
    entry["name"] = name;
    entry["tags"] = Json::Value(Json::arrayValue);
    if (tag) {
        entry["tags"].append(tag);
    }
    entry["pose"] = detail::pose_json(pose);
    entry["flags"] = 0;
    entry["metadata"] = Json::Value(Json::objectValue);
    if (key) {
        entry["metadata"][key] = value;
    }
    return entry;
}

// One anchor point carrying exactly one tag; its location comes from location_json, so z takes
// that function's default of 0.
Json::Value program_robot_anchor(unsigned id, double x, double y, double error, const char* tag) {
    Json::Value point(Json::objectValue);
    point["id"] = id;
    point["location"] = detail::location_json(x, y);
    point["circular_error_probability"] = error;
    point["tags"] = Json::Value(Json::arrayValue);
    point["tags"].append(tag);
    return point;
}

}  // namespace

void furnish_program_robot(RobotState& robot) {
    robot.setLines(1, {{20.0f, 20.0f, 25.0f, 20.0f, 1}});
    robot.setFixedSystemParameters(true);
    robot.setActionPollsUntilDone(0);
    robot.withData([](detail::RobotData& data) {
        data.confirmsEveryWallRemoval = true;
        data.readsNoAreaAsEmptyRectangle = true;
        data.homeDocks = Json::Value(Json::arrayValue);
        data.homeDocks.append(
            program_robot_pose_entry("dock_1", SimPose(), nullptr, nullptr, nullptr));
        // The point of interest is keyed by the same name its entry carries.
        data.pois["reception"] =
            program_robot_pose_entry("reception", {1.5, -0.5, 0.0, 1.5}, "desk", "floor", "1");

        Json::Value anchors(Json::objectValue);
        anchors["type"] = kProgramRobotPointsMapType;
        anchors["timestamp"] = data.timestamp();
        anchors["points"] = Json::Value(Json::arrayValue);
        anchors["points"].append(program_robot_anchor(1, -3.0, 2.0, 0.25, "anchor"));
        anchors["points"].append(program_robot_anchor(2, 4.5, 2.0, 0.5, "anchor"));
        data.otherMaps[kProgramRobotAnchorMapKind] = anchors;
        return Json::Value();
    });
}

}  // namespace vexa::test::sim
