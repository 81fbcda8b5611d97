// Everything the simulated robot remembers, in one plain record that the command table changes
// while the state's lock is held.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>
#include <boost/optional.hpp>

#include "sim/robot_state.h"

namespace vexa::test::sim::detail {

// A rectangle of the map frame in metres, as "getknownarea" reports it.
struct MapArea {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct RobotData {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    SimPose pose;
    boost::optional<SimPose> homePose;
    Json::Value homeDocks = Json::Value(Json::arrayValue);  // pose-entry forms
    Json::Value floorStatus;                                // null when never set
    std::map<std::string, bool> flags;                      // the get/set switch pairs

    std::map<int, std::vector<SimLine>> lines;               // by artifact usage
    std::map<int, std::vector<Json::Value>> rectangleAreas;  // by artifact usage
    std::uint32_t nextAreaId = 1;
    std::vector<Json::Value> monitorAreas;
    std::map<std::string, Json::Value> pois;  // pose-entry forms by key
    std::vector<Json::Value> regions;
    Json::Value sensorMask = Json::Value(Json::arrayValue);
    // "clearwallbyid" answers true also for an id that no wall had (false otherwise).
    bool confirmsEveryWallRemoval = false;

    std::map<int, SimBitmap> bitmaps;      // by map kind
    std::map<int, Json::Value> otherMaps;  // map forms of the other map types, by map kind
    // "getmapdata" without an area reads a bitmap through the empty rectangle: no cells, at the
    // origin, rather than the whole map.
    bool readsNoAreaAsEmptyRectangle = false;
    // The region the sweep map records; its known area while it holds no cells.
    MapArea sweepRegion{-2.5f, -2.5f, 5.0f, 5.0f};
    std::int32_t manualRelocalization = kActionFinished;

    std::map<std::string, std::string> systemParameters;
    bool fixedSystemParameters = false;  // true: names the robot lacks are refused
    Json::Value healthErrors = Json::Value(Json::arrayValue);  // BaseError forms
    std::map<int, Json::Value> privateConfigs;
    std::string robotConfig = "{}";
    std::string binaryConfig = "{}";
    Json::Value networkStatus = Json::Value(Json::objectValue);
    int mappingStatus = 0;

    std::map<std::uint32_t, SimAction> actions;
    std::map<std::uint32_t, std::chrono::steady_clock::time_point> actionStarts;
    std::uint32_t nextActionId = 1;
    std::uint32_t currentAction = 0;  // 0 when no action runs or waits
    unsigned pollsUntilDone = 1;
    // How fast moves, turns and rotations go; 0 ends them by status polls (pollsUntilDone).
    double metresPerSecond = 0.0;
    double radiansPerSecond = 0.0;
    // When each motion that takes its time at these speeds arrives.
    std::map<std::uint32_t, std::chrono::steady_clock::time_point> actionArrivals;

    std::uint32_t nextHeartbeatToken = 1;

    std::vector<Json::Value> scheduledTasks;  // REST front only, in the order they were added

    // Milliseconds since the robot started, as the 32-bit timestamps of the records carry them.
    std::uint32_t timestamp() const;
};

// The "result" of the normal answer to one command; none for a command the robot does not know.
// Throws std::exception for arguments it cannot read.
// Ends the current motion when its time has come. Runs before every answer, so that whatever a
// client reads sees the motion running until it arrives.
void settle_motion(RobotData& robot);

boost::optional<Json::Value> answer_command(RobotData& robot, const std::string& command,
                                            const Json::Value& args);

// The commands answer_command knows, one entry per row of its tables, so that a command with two
// rows (of which only the first would ever answer) stands twice.
std::vector<std::string> command_names();

}  // namespace vexa::test::sim::detail
