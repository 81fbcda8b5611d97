// The simulated robot's maps and localisation: map reads cut to the requested window, uploads,
// clearing, the explorer map drawn while the robot moves, and the manual relocalisation. The
// command table calls these with the state's lock held.
#pragma once

#include <vector>

#include <json/value.h>

#include "sim/detail/robot_data.h"

namespace vexa::test::sim::detail {

// The two bitmap maps the robot keeps: the explorer map it draws while moving with map update
// on, and the sweep map, which is its own record and accepts no uploads.
constexpr int kExplorerMapKind = 0;
constexpr int kSweepMapKind = 10;

// "getmapdata": the whole map of the package's kind, or, when the package names an area, the
// cells of that window (cells the robot has not seen are 0). A bitmap read without an area gives a
// map of no cells instead when the robot says so (readsNoAreaAsEmptyRectangle).
Json::Value read_map(const RobotData& robot, const Json::Value& package);
// "getknownarea": the extent of the map's cells; a cleared sweep map keeps the extent it had.
Json::Value read_known_area(const RobotData& robot, const Json::Value& package);
// "setmapdata" and the map of "setmapandpose": false, changing nothing, for the sweep map; a
// partial bitmap is drawn into the map it belongs to, a whole one replaces it.
bool upload_map(RobotData& robot, const Json::Value& package);
// "clearmap": forgets the cells of a kind.
void clear_map(RobotData& robot, int kind);

// A motion ended where it was sent, after passing `visited`: with map update on for the explorer
// map, what the robot saw on its way is drawn into it.
void explore(RobotData& robot, const std::vector<SimPose>& visited);

// The manual relocalisation: a request starts it, it reports running to the first status read
// and has finished by the next; an abort stops a running one.
void start_manual_relocalization(RobotData& robot);
void abort_manual_relocalization(RobotData& robot);
Json::Value manual_relocalization_status(RobotData& robot);

// 100 while the robot localises against its map, 0 while that is off.
int localization_quality(const RobotData& robot);

}  // namespace vexa::test::sim::detail
