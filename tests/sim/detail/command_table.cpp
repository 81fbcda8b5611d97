// The simulated robot's answer to every command of the line protocol, one row per command. Rows
// that keep state read and write RobotData; the others answer a fixed value of the right shape.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/detail/impact_sensors.h"
#include "sim/detail/location_maps.h"
#include "sim/detail/path_search.h"
#include "sim/detail/robot_data.h"
#include "sim/detail/system_resource_answers.h"
#include "sim/detail/wire_forms.h"

namespace vexa::test::sim::detail {

// Milliseconds since `started` on the steady clock, which only moves forward. The count is
// converted to 32 bits, so it is reduced modulo 2^32. Action records, the IMU record, the laser
// scan, several fixed records and statistics option 2 all stamp themselves with it.
std::uint32_t RobotData::timestamp() const {
    const auto elapsed = std::chrono::steady_clock::now() - started;
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

namespace {

using Handler = Json::Value (*)(RobotData&, const Json::Value&);

// Artifact usages by their wire names, in value order.
const char* const kUsageNames[] = {
    "virtual_wall",     "virtual_track",   "schedule_area",
    "maintenance_area", "forbidden_area",  "ultrasonic_disable_area",
    "elevator_area",    "dangerous_area",  "poi",
    "coverage_area",    "restricted_area",
};

// The plain success status, used by commands that carry no value. accepted() differs only in
// passing the code 1 to status_json.
Json::Value done() {
    return status_json("done");
}
// A status with a non-zero code: success, and true for the operations with a truth value.
Json::Value accepted() {
    // Most setters answer with this rather than done(), e.g. setpose, addpoi and clearwalls, as do
    // the add-lines commands.
    return status_json("done", 1);
}
// Returned, not thrown. It is for the cases where the command answers a bad argument with a
// status: getwalls with arguments, clearmap with a non-integer, an unknown heartbeat operation, an
// unknown POI. The require_* helpers instead throw std::invalid_argument and leave the handling to
// the caller of answer_command.
Json::Value invalid_arguments() {
    return status_json("invalid_arguments");
}

// Returns the same reference so that checks chain into member access, as in
// require_object(args)["usage"]. A missing member of a const object reads as a null value, which
// the next require_* then rejects.
const Json::Value& require_object(const Json::Value& args) {
    if (!args.isObject()) {
        throw std::invalid_argument("arguments must be an object");
    }
    return args;
}

// Same pattern as require_object: throws std::invalid_argument unless the value is an array, and
// hands it back so that it can be iterated or stored at once.
const Json::Value& require_array(const Json::Value& value) {
    if (!value.isArray()) {
        throw std::invalid_argument("an array was expected");
    }
    return value;
}

// Returns a copy of the text. Any non-string, including null for a missing member, throws
// std::invalid_argument.
std::string require_string(const Json::Value& value) {
    if (!value.isString()) {
        throw std::invalid_argument("a string was expected");
    }
    return value.asString();
}

// Turns the "usage" wire name into its index in kUsageNames. For example, "poi" gives 8 and
// "virtual_wall" gives 0. Throws when args is not an object, when "usage" is not a string, or when
// the name is not in the list. The index is what robot.lines and robot.rectangleAreas are keyed
// by.
int usage_of(const Json::Value& args) {
    const std::string name = require_string(require_object(args)["usage"]);
    const auto* end = std::end(kUsageNames);
    const auto* at = std::find(std::begin(kUsageNames), end, name);
    if (at == end) {
        throw std::invalid_argument("unknown artifact usage");
    }
    // Pointer difference from the start of the array is the usage value.
    return static_cast<int>(at - std::begin(kUsageNames));
}

// The line commands come in pairs chosen by usage; the wall command only carries usage 0.
int line_usage(const Json::Value& args, bool wallCommand) {
    // Every failure of usage_of propagates unchanged.
    const int usage = usage_of(args);
    // Walls are reached only through the wall commands, and other usages only through the line
    // commands. A wall command carrying "virtual_track" (1) throws, and so does addline carrying
    // "virtual_wall" (0).
    if ((usage == 0) != wallCommand) {
        throw std::invalid_argument("usage does not match the command");
    }
    return usage;
}

// bytes_member takes the encoded bytes out of the value, and lines_from_records turns those
// records into SimLine values.
std::vector<SimLine> lines_member(const Json::Value& value) {
    return lines_from_records(bytes_member(value));
}

// The reverse of lines_member: the lines go through line_records and encode_bytes and are placed
// under "lines" in an object.
Json::Value lines_result(const std::vector<SimLine>& lines) {
    Json::Value result(Json::objectValue);
    result["lines"] = encode_bytes(line_records(lines));
    return result;
}

// Appends copies of the added lines to the list of the usage, in the order given.
void add_lines(RobotData& robot, int usage, const std::vector<SimLine>& added) {
    std::vector<SimLine>& lines = robot.lines[usage];
    for (SimLine line : added) {
        // Ids are taken from everything already in the list, including lines pushed earlier in
        // this same call. With kept ids 3 and 7, two added lines with id 0 become 8 and 9.
        // Non-zero ids are stored as given, without a check for duplicates. An empty list starts
        // at 1.
        if (line.id == 0) {  // the controller numbers lines that come without an id
            std::int32_t highest = 0;
            for (const SimLine& kept : lines) {
                highest = std::max(highest, kept.id);
            }
            line.id = highest + 1;
        }
        lines.push_back(line);
    }
}

// Replaces the first line with the same id as a whole, not just its points. Returns false and
// changes nothing when no line of that usage has the id.
bool move_line(RobotData& robot, int usage, const SimLine& moved) {
    for (SimLine& line : robot.lines[usage]) {
        if (line.id == moved.id) {
            line = moved;
            return true;
        }
    }
    return false;
}

// "addwall", "addwalls", "addline" and "addlines": the lines under `key`, by usage.
Json::Value add_lines_command(RobotData& robot, const Json::Value& args, bool wallCommand,
                              const char* key) {
    // Answers accepted() however many lines arrived, an empty list included. A usage that does not
    // suit the command throws before anything is stored.
    add_lines(robot, line_usage(args, wallCommand), lines_member(args[key]));
    return accepted();
}

// "clearwallbyid" and "removelinebyid": true when a line had the id.
Json::Value remove_line_command(RobotData& robot, const Json::Value& args, bool wallCommand) {
    // Unlike the move commands, the usage has to suit the command here too.
    std::vector<SimLine>& lines = robot.lines[line_usage(args, wallCommand)];
    // The id is read as unsigned and then cast to the signed line id.
    const auto id = static_cast<std::int32_t>(args["id"].asUInt());
    const std::size_t before = lines.size();
    // Erase-remove deletes every line with that id, so duplicate ids all go at once.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [id](const SimLine& line) { return line.id == id; }),
                lines.end());
    // The bool becomes a JSON boolean: true when at least one line was removed.
    return lines.size() != before;
}

// "moveline" and "movelines" (one command for every usage): true when every line was there.
Json::Value move_lines_command(RobotData& robot, const Json::Value& args, const char* key) {
    // One command covers every usage, so usage_of is used here instead of line_usage.
    const int usage = usage_of(args);
    bool moved = true;
    for (const SimLine& line : lines_member(args[key])) {
        moved = move_line(robot, usage, line) && moved;
    }
    return moved;
}

// The stored value, or `byDefault` when the flag was never set. For instance, "localization" and
// "movementenable" read true until set, while "loopclosure" and the update flags read false.
Json::Value flag(RobotData& robot, const std::string& name, bool byDefault) {
    const auto found = robot.flags.find(name);
    return found == robot.flags.end() ? byDefault : found->second;
}

Json::Value set_flag(RobotData& robot, const std::string& name, const Json::Value& args) {
    // A missing or null "value" reads as false under jsoncpp's asBool, so setting without a value
    // turns the flag off.
    robot.flags[name] = require_object(args)["value"].asBool();
    return accepted();
}

std::string update_flag(const Json::Value& args) {
    // Each "kind" gets its own flag key, e.g. kind 2 gives "update:2", kept apart from the named
    // flags. setupdate passes args twice: once for this key and once for the value.
    return "update:" + std::to_string(require_object(args)["kind"].asInt());
}

Json::Value optional_of(Json::Value value) {
    // Marks the record as present. absent() is the counterpart that carries only "optional":
    // false. The value is taken by copy, so the caller's record is unchanged.
    value["optional"] = true;
    return value;
}

// The answer for an optional record that has nothing, e.g. gethomepose before sethomepose, or
// gettagpose always.
Json::Value absent() {
    Json::Value value(Json::objectValue);
    value["optional"] = false;
    return value;
}

// Area ids the robot numbered itself are unsigned JSON values, those read from a request signed
// ones, and JSON values of different kinds never compare equal: compare the numbers.
bool same_area_id(const Json::Value& kept, const Json::Value& requested) {
    // Example: an id the robot assigned, stored as 3u, matches a request's 3 through asUInt, where
    // Json::Value equality would say they differ.
    return kept.asUInt() == requested.asUInt();
}

// A path record under "path_points"; an empty list gives an empty path, as remaining_path and
// getpaintedsweeppath answer.
Json::Value path_json(const std::vector<SimPose>& points) {
    Json::Value path(Json::objectValue);
    path["path_points"] = location_list_json(points);
    return path;
}

// Only the value itself is checked to be an object. Missing "x", "y" or "z" read as 0, so {"x":1}
// gives (1, 0, 0).
SimPose location_from_json(const Json::Value& value) {
    SimPose pose;
    pose.x = require_object(value)["x"].asDouble();
    pose.y = value["y"].asDouble();
    pose.z = value["z"].asDouble();
    return pose;
}

// The entry shape shared by registerhomedock and addpoioncurrentpose. erase_by_name, edithomedock
// and editpoi find entries through their "name". Tags start empty and flags at 0.
Json::Value pose_entry(const std::string& name, const SimPose& pose, const Json::Value& metadata) {
    Json::Value entry(Json::objectValue);
    entry["name"] = name;
    entry["tags"] = Json::Value(Json::arrayValue);
    entry["pose"] = pose_json(pose);
    entry["flags"] = 0;
    entry["metadata"] = metadata;
    return entry;
}

// The POI's map key goes under "id" beside its stored entry. It is the answer of querypoi and
// queryclosestpoi.
Json::Value poi_pair(const std::string& key, const Json::Value& entry) {
    Json::Value pair(Json::objectValue);
    pair["id"] = key;
    pair["pose_entry"] = entry;
    return pair;
}

// Copies the items into a JSON array in order. The rows use it for stored vectors and for fixed
// lists such as the elevator ids.
Json::Value array_of(const std::vector<Json::Value>& items) {
    Json::Value array(Json::arrayValue);
    for (const Json::Value& item : items) {
        array.append(item);
    }
    return array;
}

// Rebuilds the array from the entries whose name differs, so every entry with that name is
// removed, not only the first. Returns true when at least one was removed. The relative order of
// the kept entries is preserved.
bool erase_by_name(Json::Value& entries, const std::string& name) {
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& entry : entries) {
        if (entry["name"].asString() != name) {
            kept.append(entry);
        }
    }
    const bool erased = kept.size() != entries.size();
    entries = kept;
    return erased;
}

// --- maps -------------------------------------------------------------------------------------

Json::Value map_kinds(RobotData& robot, const Json::Value&) {
    // The kinds of both map stores are merged and sorted ascending. For example, bitmaps {2} and
    // otherMaps {0, 5} answer [0, 2, 5].
    std::vector<int> kinds;
    for (const auto& entry : robot.bitmaps)
        kinds.push_back(entry.first);
    for (const auto& entry : robot.otherMaps)
        kinds.push_back(entry.first);
    std::sort(kinds.begin(), kinds.end());
    Json::Value array(Json::arrayValue);
    for (int kind : kinds)
        array.append(kind);
    return array;
}

// --- actions ----------------------------------------------------------------------------------

// The record each motion command answers with. Where the action factory picks a richer action
// from the type alone (sweep variants, velocity control), the record carries no name.
struct MotionRow {
    // The command as it arrives on the wire; answer_command compares it with the request's
    // command.
    const char* command;
    // Copied into the action and reported as "action_name"; empty for the rows the comment above
    // describes.
    const char* name;
    // Copied into the action and reported as "action_type". Several commands share one value, e.g.
    // every move command.
    std::int32_t type;
};
// answer_command searches these before command_rows(), and each of them starts an action through
// start_action. Of these commands only moveto, moveby, rotateto, rotate and backhome change the
// pose when they finish (see arrive); the rest end where they started.
const MotionRow kMotionRows[] = {
    {"moveto", "MoveAction", 1},
    {"moveby", "MoveAction", 1},
    {"movetotag", "MoveAction", 1},
    {"backupaftermovetotag", "MoveAction", 1},
    {"rotateto", "RotateAction", 2},
    {"rotate", "RotateAction", 2},
    {"backhome", "BackHomeAction", 3},
    {"startsweep", "SweepAction", 5},
    {"sweepspot", "", 6},
    {"recoverlocalization", "RecoverLocalizationAction", 8},
    {"startfollowpathsweep", "", 9},
    {"startfollowpathssweep", "", 9},
    {"startregionsweep", "", 10},
    {"recoverlocalizationbydock", "RecoverLocalizationActionByDock", 11},
    {"velocitycontrol", "", 12},
    {"enterelevator", "EnterElevatorAction", 14},
    {"leaveelevator", "LeaveElevatorAction", 15},
};

// A null action yields the "no action" record: id 0, an empty name and type 0. The timestamp is
// taken at answer time, not at the action's start.
Json::Value action_record(const RobotData& robot, const SimAction* action) {
    Json::Value record(Json::objectValue);
    record["timestamp"] = robot.timestamp();
    record["id"] = action ? action->id : 0u;
    record["action_name"] = action ? action->name : std::string();
    record["action_type"] = action ? action->type : 0;
    return record;
}

// These three statuses are final. change_action will not pause or resume out of them, and
// remaining_path answers an empty path for them.
bool is_final(std::int32_t status) {
    return status == kActionFinished || status == kActionStopped || status == kActionError;
}

// Headings as the robot reports them, in (-pi, pi].
double normalized_yaw(double yaw) {
    // acos(-1) is pi.
    const double pi = std::acos(-1.0);
    // std::remainder leaves a value in [-pi, pi]. The -pi end is then moved to +pi, so 3*pi, which
    // remainder rounds to -pi, is reported as pi.
    yaw = std::remainder(yaw, 2 * pi);
    return yaw <= -pi ? yaw + 2 * pi : yaw;
}

// One step of "moveby": 0.2 m straight ahead or back, or a turn of 0.5 rad on the spot.
void step(RobotData& robot, int direction) {
    // Used both when a moveby finishes (arrive) and when its duration is estimated
    // (motion_extent), so the two always agree.
    constexpr double kStepLength = 0.2;
    constexpr double kStepTurn = 0.5;
    switch (direction) {
        case 0:  // forward
        case 1:  // backward
        {
            // A negative length moves back along the current heading. From yaw 0, forward adds 0.2
            // to x; from yaw pi/2 it adds 0.2 to y.
            const double length = direction == 0 ? kStepLength : -kStepLength;
            robot.pose.x += length * std::cos(robot.pose.yaw);
            robot.pose.y += length * std::sin(robot.pose.yaw);
            break;
        }
        // Turning right lowers the yaw; both turns keep it in (-pi, pi] through normalized_yaw.
        case 2:  // turn right
            robot.pose.yaw = normalized_yaw(robot.pose.yaw - kStepTurn);
            break;
        case 3:  // turn left
            robot.pose.yaw = normalized_yaw(robot.pose.yaw + kStepTurn);
            break;
        // Any other direction leaves the pose as it was, and motion_extent then measures no
        // movement.
        default:
            break;
    }
}

// Where a finished motion leaves the robot.
void arrive(RobotData& robot, const SimAction& action) {
    // Only x and y go to the last point; z is unchanged. An empty point list leaves them, although
    // start_action never lets such a move begin. A given yaw is stored as sent, without
    // normalized_yaw.
    if (action.command == "moveto") {
        const std::vector<SimPose> points = location_list_from_json(action.args["points"]);
        if (!points.empty()) {
            robot.pose.x = points.back().x;
            robot.pose.y = points.back().y;
        }
        if (action.args.isMember("yaw")) {
            robot.pose.yaw = action.args["yaw"].asDouble();
        }
    } else if (action.command == "moveby" && action.args["direction"].isIntegral()) {
        step(robot, action.args["direction"].asInt());
    } else if (action.command == "rotateto") {
        robot.pose.yaw = normalized_yaw(action.args["angle"].asDouble());
    } else if (action.command == "rotate") {
        robot.pose.yaw = normalized_yaw(robot.pose.yaw + action.args["angle"].asDouble());
    } else if (action.command == "backhome") {
        // Without a home pose of its own the robot's home is the map's origin.
        robot.pose = robot.homePose ? *robot.homePose : SimPose();
    }
}

// The way a motion goes from `from` and the turn it makes on it, as arrive() would take it there.
struct MotionExtent {
    // Straight-line distance in metres, summed over the legs of the motion.
    double metres = 0.0;
    // Absolute turn in radians, always counted as positive.
    double radians = 0.0;
};

// Mirrors arrive() without touching the robot. For moveto it sums the legs from `from` through
// each point: from (0,0) through (3,4) and then (3,0) gives 5 + 4 = 9 m. The turn is measured only
// when a yaw is given. backhome yields zero here and is measured by motion_time.
MotionExtent motion_extent(const SimPose& from, const std::string& command,
                           const Json::Value& args) {
    MotionExtent extent;
    if (command == "moveto") {
        SimPose at = from;
        for (const SimPose& point : location_list_from_json(args["points"])) {
            extent.metres += std::hypot(point.x - at.x, point.y - at.y);
            at = point;
        }
        if (args.isMember("yaw")) {
            extent.radians = std::abs(normalized_yaw(args["yaw"].asDouble() - from.yaw));
        }
    } else if (command == "moveby" && args["direction"].isIntegral()) {
        // A scratch RobotData lets step() be reused without moving the real robot.
        RobotData stepped;
        stepped.pose = from;
        step(stepped, args["direction"].asInt());
        extent.metres = std::hypot(stepped.pose.x - from.x, stepped.pose.y - from.y);
        extent.radians = std::abs(normalized_yaw(stepped.pose.yaw - from.yaw));
    } else if (command == "rotateto") {
        extent.radians = std::abs(normalized_yaw(args["angle"].asDouble() - from.yaw));
    } else if (command == "rotate") {
        // The requested angle counts as it stands, unnormalised: a rotate of 4 rad takes 4 rad of
        // time even though the heading ends elsewhere.
        extent.radians = std::abs(args["angle"].asDouble());
    }
    return extent;
}

// How long a motion takes at the robot's speeds; zero when it takes no time.
std::chrono::steady_clock::duration motion_time(const RobotData& robot, const std::string& command,
                                                const Json::Value& args) {
    // With neither speed set every motion takes no time, and the action then ends only through
    // status polls (see action_status).
    if (robot.metresPerSecond <= 0.0 && robot.radiansPerSecond <= 0.0) {
        return std::chrono::steady_clock::duration::zero();
    }
    MotionExtent extent = motion_extent(robot.pose, command, args);
    // Going home is timed by its distance alone; any change of heading adds no time.
    if (command == "backhome") {
        const SimPose home = robot.homePose ? *robot.homePose : SimPose();
        extent.metres = std::hypot(home.x - robot.pose.x, home.y - robot.pose.y);
    }
    // The linear and angular times are added, not overlapped. For example, 9 m at 1.5 m/s plus 0.5
    // rad at 0.25 rad/s gives 6 + 2 = 8 s. A speed that is not positive contributes nothing for
    // its part.
    double seconds = 0.0;
    if (robot.metresPerSecond > 0.0) {
        seconds += extent.metres / robot.metresPerSecond;
    }
    if (robot.radiansPerSecond > 0.0) {
        seconds += extent.radians / robot.radiansPerSecond;
    }
    // Fractional seconds are converted to steady-clock ticks, truncating below one tick.
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

// Ends an action with `status`. Removing the arrival time first means settle_motion will not end
// this action a second time.
void end_action(RobotData& robot, SimAction& action, std::int32_t status) {
    robot.actionArrivals.erase(action.id);
    action.status = status;
    // Only a finished action moves the robot; a stopped or failed one leaves the pose unchanged.
    // The explored path runs from the old pose through every moveto point to the new pose, and
    // explore() is given it.
    if (status == kActionFinished) {
        std::vector<SimPose> visited = {robot.pose};
        arrive(robot, action);
        if (action.command == "moveto") {
            for (const SimPose& point : location_list_from_json(action.args["points"]))
                visited.push_back(point);
        }
        visited.push_back(robot.pose);
        explore(robot, visited);
    }
    // currentAction is cleared only when this was the current action; ending an older one leaves
    // the current action in place.
    if (robot.currentAction == action.id) {
        robot.currentAction = 0;
    }
}

// True when options.flags is an array that holds the string "appending". Callers reach this only
// with args already checked to be an object.
bool has_appending_flag(const Json::Value& args) {
    const Json::Value& flags = args["options"]["flags"];
    if (!flags.isArray()) {
        return false;
    }
    return std::any_of(flags.begin(), flags.end(),
                       [](const Json::Value& name) { return name == "appending"; });
}

// A move through no points starts nothing: appended to the current action it leaves that action
// as it is and answers with it; otherwise it answers with no action.
Json::Value move_nowhere(RobotData& robot, const Json::Value& args) {
    // currentAction is 0 when nothing runs, and find then misses unless an action is stored under
    // 0.
    const auto current = robot.actions.find(robot.currentAction);
    const bool joined = has_appending_flag(args) && current != robot.actions.end();
    // No new action id is used up and no action is stopped, whichever record is returned.
    return action_record(robot, joined ? &current->second : nullptr);
}

// Starts the action of a motion row and answers with its record. Only moveto requires object
// arguments here; other motions store whatever args arrived.
Json::Value start_action(RobotData& robot, const MotionRow& row, const Json::Value& args) {
    if (std::string(row.command) == "moveto" &&
        location_list_from_json(require_object(args)["points"]).empty()) {
        return move_nowhere(robot, args);
    }
    // The replaced action reads "replaced" from getactionreason and reports the stopped status.
    const auto current = robot.actions.find(robot.currentAction);
    if (current != robot.actions.end()) {  // a new motion replaces the one under way
        current->second.reason = "replaced";
        end_action(robot, current->second, kActionStopped);
    }
    SimAction action;
    // Ids come from nextActionId in start order, each used once.
    action.id = robot.nextActionId++;
    action.command = row.command;
    action.name = row.name;
    action.type = row.type;
    action.args = args;
    const auto now = std::chrono::steady_clock::now();
    // The start time is kept for getruntime and getsweeptimebyid.
    robot.actionStarts[action.id] = now;
    const auto takes = motion_time(robot, action.command, args);
    // Only a motion that takes time gets an arrival time. The others finish through status polls
    // (action_status).
    if (takes > std::chrono::steady_clock::duration::zero()) {
        robot.actionArrivals[action.id] = now + takes;
    }
    robot.currentAction = action.id;
    // The stored copy is the one later calls change, and the record is built from it.
    const SimAction& stored = robot.actions[action.id] = action;
    return action_record(robot, &stored);
}

// Returns a reference into robot.actions, so callers change the stored action in place. An unknown
// id throws std::invalid_argument, and so do non-object arguments.
SimAction& action_of(RobotData& robot, const Json::Value& args) {
    const auto found = robot.actions.find(require_object(args)["id"].asUInt());
    if (found == robot.actions.end()) {
        throw std::invalid_argument("unknown action id");
    }
    return found->second;
}

// Every poll is counted. A running action that has no arrival time is finished by the poll that
// takes the count past pollsUntilDone, and that same poll already reports the final code. Actions
// with an arrival time are instead ended by settle_motion.
Json::Value action_status(RobotData& robot, const Json::Value& args) {
    SimAction& action = action_of(robot, args);
    ++action.statusPolls;
    const bool onItsWay = robot.actionArrivals.count(action.id) != 0;
    if (action.status == kActionRunning && !onItsWay && action.statusPolls > robot.pollsUntilDone) {
        end_action(robot, action, kActionFinished);
    }
    // The answer is a status whose code is the action's status value.
    Json::Value status(Json::objectValue);  // no "codestr": a status object would be a failure
    status["code"] = action.status;
    return status;
}

// `from` below 0 matches any status; cancelaction uses this. A final target ends the action with
// the reason "cancelled". A non-final target (pause, resume) is applied only while the action is
// not final. The answer is done() in every case, even when nothing changed, e.g. when pausing an
// action that is already paused.
Json::Value change_action(RobotData& robot, const Json::Value& args, std::int32_t from,
                          std::int32_t to) {
    SimAction& action = action_of(robot, args);
    if (action.status == from || from < 0) {
        if (is_final(to)) {
            action.reason = "cancelled";
            end_action(robot, action, to);
        } else if (!is_final(action.status)) {
            action.status = to;
        }
    }
    return done();
}

// Names the stage of a status. A finished action reads "ActionComplete"; stopped, error and any
// unlisted status all read "ActionStopped".
const char* stage_of(std::int32_t status) {
    switch (status) {
        case kActionWaiting:
            return "ActionWaiting";
        case kActionRunning:
            return "ActionRunning";
        case kActionPaused:
            return "ActionPaused";
        case kActionFinished:
            return "ActionComplete";
        default:
            return "ActionStopped";
    }
}

// Whole seconds from the action's recorded start to now, truncated: 2.9 s reads 2.
int seconds_running(RobotData& robot, const Json::Value& args) {
    const SimAction& action = action_of(robot, args);
    const auto elapsed = std::chrono::steady_clock::now() - robot.actionStarts[action.id];
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

// Empty for a final action or any motion but moveto. Otherwise it is the current pose followed by
// every requested point. The pose changes only on arrival, so this is the whole route until then.
// getremainingmilestones answers the same.
Json::Value remaining_path(RobotData& robot, const Json::Value& args) {
    const SimAction& action = action_of(robot, args);
    if (is_final(action.status) || action.command != "moveto") {
        return path_json({});
    }
    std::vector<SimPose> points = {robot.pose};
    for (const SimPose& point : location_list_from_json(action.args["points"])) {
        points.push_back(point);
    }
    return path_json(points);
}

// --- fixed records ----------------------------------------------------------------------------

Json::Value vector3(double x, double y, double z) {
    // A 3-vector record in the same x/y/z form as locations.
    return location_json(x, y, z);
}

// The attitude is a rotation about z alone: the quaternion is (0, 0, sin(yaw/2), cos(yaw/2)). A
// yaw of pi/2 gives z = w ≈ 0.707. The Euler angles still report the pose's roll and pitch.
Json::Value imu_record(const RobotData& robot) {
    Json::Value imu(Json::objectValue);
    imu["timestamp"] = robot.timestamp();
    imu["availibilityBitMap"] = 0u;
    Json::Value quaternion(Json::objectValue);
    quaternion["x"] = 0.0;
    quaternion["y"] = 0.0;
    quaternion["z"] = std::sin(robot.pose.yaw / 2);
    quaternion["w"] = std::cos(robot.pose.yaw / 2);
    imu["quaternion"] = quaternion;
    imu["euler_angle"] = vector3(robot.pose.roll, robot.pose.pitch, robot.pose.yaw);
    for (const char* key : {"acc", "gyro", "compass", "raw_acc", "raw_gyro", "raw_compass"}) {
        imu[key] = vector3(0.0, 0.0, 0.0);
    }
    // Set after the loop, which would otherwise zero it again, so the accelerometer shows gravity
    // along z at rest.
    imu["acc"]["z"] = 9.81;
    return imu;
}

// An object with each key set to 0.0. The IMU rows then add their own timestamp key.
Json::Value record_of_zeros(std::initializer_list<const char*> keys) {
    Json::Value record(Json::objectValue);
    for (const char* key : keys) {
        record[key] = 0.0;
    }
    return record;
}

// Reports the robot's pose with three fixed points, packed through laser_point_records and
// encode_bytes; only the pose and timestamp change between calls.
Json::Value laser_scan(const RobotData& robot) {
    Json::Value scan(Json::objectValue);
    scan["x"] = robot.pose.x;
    scan["y"] = robot.pose.y;
    scan["yaw"] = robot.pose.yaw;
    scan["laser_points"] =
        encode_bytes(laser_point_records({{1.0f, -0.5f}, {1.5f, 0.0f}, {2.0f, 0.5f}}));
    scan["timestamp"] = robot.timestamp();
    return scan;
}

// Echoes the inner "command", which must be a string, and its "args" as received. Missing args
// echo as null. Used by both diagnosis and customer_log.
Json::Value echo_channel(RobotData&, const Json::Value& args) {
    Json::Value echo(Json::objectValue);
    echo["command"] = require_string(require_object(args)["command"]);
    echo["args"] = args["args"];
    return echo;
}

// The running figures by option: sweep time in ms, odometry in metres, running time in seconds
// and the local time in seconds since the epoch, each a plain number as the controller sends it.
Json::Value statistic(const RobotData& robot, int option) {
    // Option 0 is an integer 0 and option 1 a double 0.0. Option 2 turns the millisecond timestamp
    // into seconds with a fraction, e.g. 1500 ms gives 1.5. Option 3 is the wall clock from
    // std::time. Any other option throws.
    switch (option) {
        case 0:
            return Json::Value(0);
        case 1:
            return Json::Value(0.0);
        case 2:
            return Json::Value(robot.timestamp() / 1000.0);
        case 3:
            return Json::Value(static_cast<Json::Int>(std::time(nullptr)));
        default:
            throw std::invalid_argument("unknown statistics option");
    }
}

Json::Value heartbeat(RobotData& robot, const Json::Value& args) {
    // A missing or non-string operation throws std::invalid_argument, while an unknown string
    // answers invalid_arguments().
    const std::string operation = require_string(require_object(args)["operation"]);
    if (operation == "start") {
        // Each start hands out the next token, counting up from nextHeartbeatToken.
        return Json::Value(robot.nextHeartbeatToken++);
    }
    if (operation == "synctime") {  // the controller's clock in nanoseconds, as decimal text
        // Steady-clock time since that clock's own epoch, not wall time; it only grows while the
        // process runs.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    }
    if (operation == "refresh" || operation == "stop") {
        return done();
    }
    return invalid_arguments();
}

// --- the table --------------------------------------------------------------------------------

// The body is the rest of the arguments, so that a comma in it does not split it.
#define ROW(command, ...)                                                           \
    {                                                                               \
        command,                                                                    \
            []([[maybe_unused]] RobotData & robot,                                  \
               [[maybe_unused]] const Json::Value& args) -> Json::Value __VA_ARGS__ \
    }

// Each ROW lambda captures nothing, which is what lets it convert to the plain Handler function
// pointer stored here.
struct CommandRow {
    const char* command;
    Handler answer;
};

// The commands that do not start a motion.
const std::vector<CommandRow>& command_rows() {
    // Built once, on the first call, as a function-local static. Lookups scan it in order, so with
    // a duplicated command the first row would win. Motion commands never reach it, because
    // answer_command checks kMotionRows first.
    static const std::vector<CommandRow> rows = {
        // Commands answered with a plain "done".
        ROW("publishauxiliarypose", { return done(); }),
        ROW("setneighborrobots",
            {
                require_array(args);
                return done();
            }),
        ROW("setvelocity",
            {
                action_of(robot, args);
                return done();
            }),
        ROW("wakeup", { return done(); }),
        ROW("hibernate", { return done(); }),
        ROW("startcalibration", { return done(); }),
        ROW("stopclabration", { return done(); }),
        ROW("clearrobothealth", { return clear_robot_health(robot, args); }),
        ROW("voicerespond", { return done(); }),
        ROW("sendinternalevent", { return done(); }),
        ROW("startfwupgrade",
            {
                bytes_member(require_object(args)["binary"]);
                return done();
            }),
        ROW("publishsensordata", { return done(); }),
        ROW("resetlidartweakresult", { return done(); }),
        ROW("cancellidartweak", { return done(); }),
        ROW("lidarextrinsiccalibrationstart", { return done(); }),
        ROW("makeobservation", { return done(); }),
        ROW("makekeyframeobservation", { return done(); }),
        ROW("recoverlocalizationbymanual",
            {
                start_manual_relocalization(robot);
                return done();
            }),
        ROW("abortmanualrelocalizaiton",
            {
                abort_manual_relocalization(robot);
                return done();
            }),
        ROW("heartbeat", { return heartbeat(robot, args); }),
        ROW("cancelaction", { return change_action(robot, args, -1, kActionStopped); }),
        ROW("pauseaction", { return change_action(robot, args, kActionRunning, kActionPaused); }),
        ROW("resumeaction", { return change_action(robot, args, kActionPaused, kActionRunning); }),
        ROW("insertregions",
            {
                for (const Json::Value& region : require_array(require_object(args)["regions"])) {
                    // Regions are appended as given, with no id check, so the same id can appear
                    // twice.
                    robot.regions.push_back(region);
                }
                return done();
            }),
        ROW("updateregions",
            {
                for (const Json::Value& region : require_array(require_object(args)["regions"])) {
                    // Every kept region with the id is replaced; ids that match nothing are
                    // ignored. Plain Json::Value equality is used, so unlike rectangle areas an id
                    // only matches one of the same JSON kind.
                    for (Json::Value& kept : robot.regions) {
                        if (kept["id"] == region["id"])
                            kept = region;
                    }
                }
                return done();
            }),
        ROW("removeregions",
            {
                for (const Json::Value& id : require_array(require_object(args)["ids"])) {
                    // Each listed id removes every region carrying it, compared with Json::Value
                    // equality.
                    auto& regions = robot.regions;
                    regions.erase(
                        std::remove_if(regions.begin(), regions.end(),
                                       [&](const Json::Value& r) { return r["id"] == id; }),
                        regions.end());
                }
                return done();
            }),

        // Pose, localisation and map switches.
        ROW("setpose",
            {
                robot.pose = pose_from_json(args);
                return accepted();
            }),
        ROW("getpose", { return pose_json(robot.pose); }),
        ROW("getlocation", { return location_json(robot.pose.x, robot.pose.y, robot.pose.z); }),
        ROW("getlocalizationquality", { return localization_quality(robot); }),
        ROW("getauxlocation",
            {
                Json::Value point(Json::objectValue);
                point["id"] = 0u;
                point["location"] = location_json(robot.pose.x, robot.pose.y, robot.pose.z);
                point["circular_error_probability"] = 0.05;
                point["tags"] = Json::Value(Json::arrayValue);
                return point;
            }),
        ROW("serachattainabletarget",
            {
                const SimPose end = location_from_json(require_object(args)["end"]);
                return location_json(end.x, end.y, end.z);
            }),
        ROW("getlocalization", { return flag(robot, "localization", true); }),
        ROW("setlocalization", { return set_flag(robot, "localization", args); }),
        ROW("getupdate", { return flag(robot, update_flag(args), false); }),
        ROW("setupdate", { return set_flag(robot, update_flag(args), args); }),
        ROW("getloopclosure", { return flag(robot, "loopclosure", false); }),
        ROW("setloopclosure", { return set_flag(robot, "loopclosure", args); }),
        ROW("getmovementenable", { return flag(robot, "movementenable", true); }),
        ROW("setmovementenable", { return set_flag(robot, "movementenable", args); }),
        ROW("querylocalization",
            {
                Json::Value weighted(Json::objectValue);
                weighted["pose"] = pose_json(robot.pose);
                weighted["weight"] = 1.0;
                return array_of({weighted});
            }),
        ROW("getauxlocalizationstatus",
            {
                Json::Value status(Json::objectValue);
                status["source"] = require_object(args)["source"].asInt();
                status["enableMapUpdate"] = false;
                status["isSupported"] = true;
                status["secondsSinceLastReport"] = 0;
                return status;
            }),
        ROW("getauxiliarylocationinfo",
            {
                Json::Value info(Json::objectValue);
                info["current_pose"] = pose_json(robot.pose);
                info["quality"] = 100;
                info["has_event"] = false;
                info["pose_type"] = 0;
                return info;
            }),
        ROW("getimuinrobotcoordinate", { return optional_of(imu_record(robot)); }),
        ROW("getrobotfloorstatus",
            { return robot.floorStatus.isNull() ? absent() : optional_of(robot.floorStatus); }),
        ROW("updaterobotfloorstatus",
            {
                robot.floorStatus = require_object(args);
                return accepted();
            }),
        ROW("gettagpose", { return absent(); }),
        ROW("updatepose",
            {
                require_array(require_object(args)["poses"]);
                return accepted();
            }),
        ROW("updatekeyframepose",
            {
                require_object(args);
                return accepted();
            }),
        ROW("getmanualrelocalizaitonstatus", { return manual_relocalization_status(robot); }),
        ROW("getmappingstatus", { return robot.mappingStatus; }),
        ROW("setmappingstatus",
            {
                robot.mappingStatus = require_object(args)["status"].asInt();
                return accepted();
            }),

        // Maps.
        ROW("getmapkinds", { return map_kinds(robot, args); }),
        ROW("getmapdata", { return read_map(robot, require_object(args)); }),
        ROW("setmapdata",
            { return upload_map(robot, require_object(args)) ? accepted() : Json::Value(false); }),
        ROW("setmapandpose",
            {
                if (!require_array(args).isValidIndex(1u) || args.size() != 2) {
                    // The arguments must be exactly [map, pose]: isValidIndex(1) requires at least
                    // two elements, and the size check rules out more.
                    return invalid_arguments();
                }
                const SimPose pose = pose_from_json(args[1u]);
                if (!upload_map(robot, require_object(args[0u]))) {
                    return false;
                }
                robot.pose = pose;
                return accepted();
            }),
        ROW("getknownarea", { return read_known_area(robot, require_object(args)); }),
        ROW("clearmap",
            {
                if (!args.isIntegral()) {
                    // The argument is a bare integer, the map kind, not an object.
                    return invalid_arguments();
                }
                clear_map(robot, args.asInt());
                return accepted();
            }),

        // Home pose and docks.
        ROW("gethomepose",
            { return robot.homePose ? optional_of(pose_json(*robot.homePose)) : absent(); }),
        ROW("sethomepose",
            {
                robot.homePose = pose_from_json(args);
                return accepted();
            }),
        ROW("gethomedocks", { return robot.homeDocks; }),
        ROW("sethomedocks",
            {
                robot.homeDocks = require_array(args);
                return accepted();
            }),
        ROW("addhomedock",
            {
                robot.homeDocks.append(require_object(args));
                return args;
            }),
        ROW("registerhomedock",
            {
                const std::string name = "dock_" + std::to_string(robot.homeDocks.size() + 1);
                const Json::Value entry =
                    pose_entry(name, robot.pose, require_object(args)["metadata"]);
                robot.homeDocks.append(entry);
                return entry;
            }),
        ROW("edithomedock",
            {
                const std::string name = require_string(require_object(args)["name"]);
                for (Json::Value& dock : robot.homeDocks) {
                    // Only the first dock with the name is replaced, and it becomes the request's
                    // arguments as a whole.
                    if (dock["name"].asString() == name) {
                        dock = args;
                        return true;
                    }
                }
                return false;
            }),
        ROW("erasehomedock", { return erase_by_name(robot.homeDocks, require_string(args)); }),
        ROW("clearhomedocks",
            {
                robot.homeDocks = Json::Value(Json::arrayValue);
                return accepted();
            }),

        // Points of interest.
        ROW("getpois",
            {
                Json::Value result(Json::objectValue);
                result["payload"] = Json::Value();  // null when there are none
                for (const auto& poi : robot.pois)
                    result["payload"][poi.first] = poi.second;
                return result;
            }),
        ROW("setpois",
            {
                const Json::Value& payload = require_object(args)["payload"];
                robot.pois.clear();
                if (!payload.isNull()) {
                    // A null payload only clears. Otherwise the stored POIs become exactly the
                    // payload's members, each keyed by its member name.
                    for (const std::string& key : require_object(payload).getMemberNames()) {
                        robot.pois[key] = payload[key];
                    }
                }
                return accepted();
            }),
        ROW("addpoi",
            {
                robot.pois[require_string(require_object(args)["name"])] = args;
                return accepted();
            }),
        ROW("editpoi",
            {
                const auto found = robot.pois.find(require_string(require_object(args)["name"]));
                if (found == robot.pois.end()) {
                    // false when no POI has the name; otherwise the stored entry becomes the
                    // request's arguments.
                    return false;
                }
                found->second = args;
                return true;
            }),
        ROW("addpoioncurrentpose",
            {
                const std::string name = require_string(require_object(args)["name"]);
                return robot.pois[name] = pose_entry(name, robot.pose, args["metadata"]);
            }),
        ROW("erasepoi", { return robot.pois.erase(require_string(args)) == 1; }),
        ROW("clearpois",
            {
                robot.pois.clear();
                return accepted();
            }),
        ROW("adjustpois", { return accepted(); }),
        ROW("querypoi",
            {
                const auto found = robot.pois.find(require_string(args));
                return found == robot.pois.end() ? invalid_arguments()
                                                 : poi_pair(found->first, found->second);
            }),
        ROW("queryclosestpoi",
            {
                const SimPose from = pose_from_json(args);
                const Json::Value* closest = nullptr;
                double best = 0.0;
                std::string key;
                for (const auto& poi : robot.pois) {
                    // Distance in the plane from each POI's "pose"; z and heading are ignored. For
                    // example, from (0,0) POIs at (3,4) and (1,1) give 5 and about 1.41, so the
                    // second wins. On equal distances the first in iteration order stays, and with
                    // no POIs the answer is invalid_arguments().
                    const SimPose at = pose_from_json(poi.second["pose"]);
                    const double distance = std::hypot(at.x - from.x, at.y - from.y);
                    if (closest == nullptr || distance < best) {
                        closest = &poi.second;
                        best = distance;
                        key = poi.first;
                    }
                }
                return closest ? poi_pair(key, *closest) : invalid_arguments();
            }),

        // Lines: walls (usage 0) have commands of their own.
        ROW("getwalls",
            { return (args.isNull() ? lines_result(robot.lines[0]) : invalid_arguments()); }),
        ROW("getlines", { return lines_result(robot.lines[line_usage(args, false)]); }),
        ROW("addwall", { return add_lines_command(robot, args, true, "line"); }),
        ROW("addline", { return add_lines_command(robot, args, false, "line"); }),
        ROW("addwalls", { return add_lines_command(robot, args, true, "lines"); }),
        ROW("addlines", { return add_lines_command(robot, args, false, "lines"); }),
        ROW("clearwallbyid",
            {
                const Json::Value removed = remove_line_command(robot, args, true);
                return robot.confirmsEveryWallRemoval ? Json::Value(true) : removed;
            }),
        ROW("removelinebyid", { return remove_line_command(robot, args, false); }),
        ROW("clearwalls",
            {
                if (!args.isNull()) {
                    // clearwalls takes no arguments at all; any value answers with the status
                    // instead of clearing.
                    return invalid_arguments();
                }
                robot.lines[0].clear();
                return accepted();
            }),
        ROW("clearlines",
            {
                robot.lines[line_usage(args, false)].clear();
                return accepted();
            }),
        ROW("moveline", { return move_lines_command(robot, args, "line"); }),
        ROW("movelines", { return move_lines_command(robot, args, "lines"); }),
        ROW("getcorridorboundaries",
            {
                require_object(args);
                return lines_result({});
            }),

        // Rectangle areas and monitor areas.
        ROW("getrectangleareas", { return array_of(robot.rectangleAreas[usage_of(args)]); }),
        ROW("addrectanglearea",
            {
                Json::Value area = require_object(args["area"]);
                if (area["id"].asUInt() == 0)
                    area["id"] = robot.nextAreaId++;
                robot.rectangleAreas[usage_of(args)].push_back(area);
                return accepted();
            }),
        ROW("addrectangleareas",
            {
                auto& areas = robot.rectangleAreas[usage_of(args)];
                for (Json::Value area : require_array(args["areas"])) {
                    // An id of 0 (or a missing one) is replaced by nextAreaId. The numbered id is
                    // stored unsigned, which is why edits and removals compare with same_area_id.
                    if (area["id"].asUInt() == 0)
                        area["id"] = robot.nextAreaId++;
                    areas.push_back(area);
                }
                return accepted();
            }),
        ROW("editrectanglearea",
            {
                const Json::Value& edited = require_object(args["area"]);
                for (Json::Value& area : robot.rectangleAreas[usage_of(args)]) {
                    // The first area with the same id number is replaced by the request's area as
                    // a whole. The answer is false when none matches.
                    if (same_area_id(area["id"], edited["id"])) {
                        area = edited;
                        return true;
                    }
                }
                return false;
            }),
        ROW("removerectangleareabyids",
            {
                auto& areas = robot.rectangleAreas[usage_of(args)];
                const auto size = areas.size();
                for (const Json::Value& id : require_array(args["ids"])) {
                    // Each listed id removes every area with that number. The answer is true when
                    // at least one area went.
                    areas.erase(std::remove_if(areas.begin(), areas.end(),
                                               [&](const Json::Value& a) {
                                                   return same_area_id(a["id"], id);
                                               }),
                                areas.end());
                }
                return areas.size() != size;
            }),
        ROW("clearrectangleareas",
            {
                robot.rectangleAreas[usage_of(args)].clear();
                return accepted();
            }),
        ROW("getmapdiscrepancymonitorareas", { return array_of(robot.monitorAreas); }),
        ROW("addmapdiscrepancymonitorarea",
            {
                robot.monitorAreas.push_back(require_object(args));
                return accepted();
            }),
        ROW("addmapdiscrepancymonitorareas",
            {
                for (const Json::Value& area : require_array(args))
                    robot.monitorAreas.push_back(area);
                return accepted();
            }),
        ROW("removemapdiscrepancymonitorareas",
            {
                auto& areas = robot.monitorAreas;
                for (const Json::Value& removed : require_array(args)) {
                    // Areas are matched on their whole JSON value, so only an exact copy is
                    // removed, and every such copy goes.
                    areas.erase(std::remove(areas.begin(), areas.end(), removed), areas.end());
                }
                return accepted();
            }),
        ROW("clearmapdiscrepancymonitorareas",
            {
                robot.monitorAreas.clear();
                return accepted();
            }),

        // Regions and sweeping.
        ROW("getregions", { return array_of(robot.regions); }),
        ROW("getsweepingregions", { return Json::Value(Json::arrayValue); }),
        ROW("getpaintedsweeppath", { return path_json({}); }),
        ROW("getpaintedsweeppaths", { return Json::Value(Json::arrayValue); }),
        ROW("getsweeparea", { return 0.0; }),
        ROW("getsweepareabyid",
            {
                action_of(robot, args);
                return 0.0;
            }),
        ROW("getsweeptimebyid", { return seconds_running(robot, args); }),

        // Actions.
        ROW("getcurrentaction",
            {
                const auto found = robot.actions.find(robot.currentAction);
                return action_record(robot,
                                     found == robot.actions.end() ? nullptr : &found->second);
            }),
        ROW("actionstatus", { return action_status(robot, args); }),
        ROW("actionstage", { return stage_of(action_of(robot, args).status); }),
        ROW("getactionreason", { return action_of(robot, args).reason; }),
        ROW("getruntime", { return seconds_running(robot, args); }),
        ROW("getremainingpath", { return remaining_path(robot, args); }),
        ROW("getremainingmilestones", { return remaining_path(robot, args); }),

        // Paths and elevators.
        ROW("searchpath",
            {
                const SimPose target = location_from_json(require_object(args)["target"]);
                return path_json(search_path(robot.pose, target, robot.lines[0]));
            }),
        ROW("getrobottrack",
            {
                require_object(args);
                return path_json({robot.pose});
            }),
        ROW("searchpathbyremote",
            {
                Json::Value result = path_json({location_from_json(require_object(args)["begin"]),
                                                location_from_json(args["end"])});
                result["result_type"] = 0;
                return result;
            }),
        ROW("cancelremotepathfinder", { return accepted(); }),
        ROW("dotaskdispatch",
            {
                std::vector<SimPose> points;
                if (require_object(args).isMember("startpoint"))
                    points.push_back(location_from_json(args["startpoint"]));
                for (const SimPose& point : location_list_from_json(args["passpoints"]))
                    points.push_back(point);
                if (args.isMember("endpoint"))
                    points.push_back(location_from_json(args["endpoint"]));
                // A reply never carries a null result: no points is the empty array.
                return points.empty() ? Json::Value(Json::arrayValue) : location_list_json(points);
            }),
        ROW("checkoccupied",
            {
                pose_from_json(require_object(args)["pose"]);
                return false;
            }),
        ROW("getdynamicobstacledistance", { return 1.5; }),
        ROW("getelevatoridlist", { return array_of({"elevator_1"}); }),
        ROW("enumsupportedmotionstrategies",
            {
                return array_of({"default", "conservative"});
            }),
        ROW("getelevatorschedulingposes",
            {
                require_object(args);
                return array_of({pose_json(robot.pose)});
            }),
        ROW("getposerelationtoelevator",
            {
                require_object(args);
                return "out_of_elevator";
            }),
        ROW("searchelevatorpath",
            {
                require_object(args);
                return true;
            }),

        // System resource.
        ROW("getsystemparameter", { return get_system_parameter(robot, args); }),
        ROW("setsystemparameter", { return set_system_parameter(robot, args); }),
        ROW("getsystemresource",
            {
                Json::Value info(Json::objectValue);
                info["battery_percentage"] = 87;
                info["board_temperature10"] = 355;
                info["is_charging"] = false;
                info["dcin_connected"] = false;
                info["on_dock"] = false;
                return info;
            }),
        ROW("getpowerstatus",
            {
                Json::Value power(Json::objectValue);
                power["isDCConnected"] = false;
                power["dockingStatus"] = "not_on_dock";
                power["isCharging"] = false;
                power["batteryPercentage"] = 87;
                power["sleepMode"] = "awake";
                power["powerStage"] = "running";
                return power;
            }),
        ROW("gettvqversion",
            {
                Json::Value version(Json::objectValue);
                version["timestamp"] = robot.timestamp();
                version["tvq_version"] = "1.0.0-sim";
                return version;
            }),
        ROW("getlaserscan", { return laser_scan(robot); }),
        ROW("getdeviceinfo",
            {
                Json::Value info(Json::objectValue);
                info["deviceID"] = "SIM-0001";
                info["modelId"] = 1;
                info["modelName"] = "simulated controller";
                info["manufacturerId"] = 1;
                info["manufacturerName"] = "vexa";
                info["hardwareVersion"] = "1.0";
                info["softwareVersion"] = "1.0.0-sim";
                return info;
            }),
        ROW("getimuthreshtesth",
            {
                Json::Value data = record_of_zeros(
                    {"check_cov_roll", "check_cov_pitch", "check_cov_yaw", "gyro_cov_roll",
                     "gyro_cov_pitch", "gyro_cov_yaw", "thresh", "sum_yaw"});
                data["time_stamp"] = robot.timestamp();
                return data;
            }),
        ROW("getimurawdata",
            {
                Json::Value data = record_of_zeros({"acc_x", "acc_y", "acc_z", "gyro_x", "gyro_y",
                                                    "gyro_z", "comp_x", "comp_y", "comp_z"});
                data["timestamp"] = robot.timestamp();
                return data;
            }),
        ROW("getrobothealth", { return robot_health(robot); }),
        ROW("getnetworkstatus",
            {
                Json::Value status(Json::objectValue);
                status["networkstatus"] =
                    robot.networkStatus.empty() ? Json::Value() : robot.networkStatus;
                return status;
            }),
        ROW("confignetwork", { return configure_network(robot, args); }),
        ROW("restartmodule", { return restart_module(robot, args); }),
        ROW("getbinaryconfig", { return robot.binaryConfig; }),
        ROW("updatebinaryconfig",
            {
                robot.binaryConfig = compact_json(require_object(args)["config_to_update"]);
                return accepted();
            }),
        ROW("getrobotconfig", { return robot.robotConfig; }),
        ROW("updaterobotconfig",
            {
                robot.robotConfig = compact_json(require_object(args)["custom_config"]);
                return accepted();
            }),
        ROW("getrobotfeaturesinfo", { return "{\"features\":[]}"; }),
        ROW("getprivateconfig",
            {
                if (!args.isIntegral())
                    return invalid_arguments();
                const auto found = robot.privateConfigs.find(args.asInt());
                if (found != robot.privateConfigs.end())
                    return found->second;
                Json::Value config(Json::objectValue);
                config["type"] = args.asInt();
                config["id"] = "";
                config["config"] = Json::Value();
                return config;
            }),
        ROW("setprivateconfig",
            {
                robot.privateConfigs[require_object(args)["type"].asInt()] = args;
                return accepted();
            }),
        ROW("getoperationauditlogs", { return Json::Value(Json::arrayValue); }),
        ROW("sendandrecvuserdefinedcbusmessage",
            {
                Json::Value response(Json::objectValue);
                response["payload"] = encode_bytes(bytes_member(require_object(args)["payload"]));
                response["result"] = 0;
                return response;
            }),
        ROW("getfirmwareinfo",
            {
                Json::Value info(Json::objectValue);
                info["current_version"] = "1.0.0-sim";
                info["new_version"] = "1.0.0-sim";
                info["new_version_release_date"] = "";
                info["new_version_change_log"] = "";
                return info;
            }),
        ROW("getfirmwareprogress",
            {
                Json::Value progress(Json::objectValue);
                progress["current_step"] = 0;
                progress["total_steps"] = 0u;
                progress["current_step_name"] = "";
                progress["current_step_progress"] = 0u;
                progress["status"] = 0;
                progress["error_code"] = 0;
                return progress;
            }),
        ROW("startfirmwareupdate", { return accepted(); }),
        ROW("shutdownostrivan",
            {
                require_object(args);
                return accepted();
            }),
        ROW("beginlidarautotweak", { return 0; }),
        ROW("getlidarautotweakstatus", { return 0; }),
        ROW("acceptlidartweakresult", { return accepted(); }),
        ROW("lidarextrinsiccalibrationdone",
            {
                Json::Value data(Json::objectValue);
                data["tlklkp"] = Json::Value(Json::arrayValue);
                data["tbkbkp"] = Json::Value(Json::arrayValue);
                return data;
            }),
        ROW("getcameraimage",
            {
                require_object(args);
                return encode_bytes({0x89, 'P', 'N', 'G', 0, 0, 0, 0});
            }),
        ROW("setdepthcameraextrinsics",
            {
                require_object(args);
                return accepted();
            }),
        ROW("getdepthcamerafeatures", { return Json::Value(Json::arrayValue); }),
        ROW("getdepthcamerainfos",
            {
                Json::Value infos(Json::objectValue);
                infos["payload"] = Json::Value();
                return infos;
            }),
        ROW("getauxiliaryevents", { return Json::Value(Json::arrayValue); }),
        ROW("getstatistics", { return statistic(robot, require_object(args)["option"].asInt()); }),
        ROW("diagnosis", { return echo_channel(robot, args); }),
        ROW("customer_log", { return echo_channel(robot, args); }),

        // Impact sensors and sensor masks.
        ROW("getsensors", { return impact_sensors_json(); }),
        ROW("getsensorvalues", { return impact_sensor_values_json(robot); }),
        ROW("getsensorvalue",
            { return impact_sensor_value_json(robot, require_object(args)["sensorId"]); }),
        ROW("getsensorvaluesbyid",
            {
                return impact_sensor_values_by_id_json(
                    robot, require_array(require_object(args)["sensors"]));
            }),
        ROW("setsensorsmaskctrldata",
            {
                robot.sensorMask = Json::Value(Json::arrayValue);
                for (const Json::Value& entry :
                     require_array(require_object(args)["mask_ctrl_data"])) {
                    // The mask is rebuilt from scratch on each call. It keeps only the entries
                    // that are not enabled, and a missing "isEnabled" counts as not enabled. Only
                    // "id" and "isAlways" are stored for each.
                    if (entry["isEnabled"].asBool())
                        continue;
                    Json::Value disabled(Json::objectValue);
                    disabled["id"] = entry["id"];
                    disabled["isAlways"] = entry["isAlways"];
                    robot.sensorMask.append(disabled);
                }
                return accepted();
            }),
        ROW("getdisabledsensorsmaskdata", { return robot.sensorMask; }),
        ROW("getsensorsbriefinfo", { return Json::Value(Json::arrayValue); }),
    };
    // The same vector serves every later call, in the order written above.
    return rows;
}

#undef ROW

}  // namespace

// Ends the current action as finished once its arrival time has passed while it still runs. Paused
// or stopped actions are left alone. Only the current action is looked at; an action that is not
// current cannot have an arrival time left, since end_action removes it.
void settle_motion(RobotData& robot) {
    const auto arrival = robot.actionArrivals.find(robot.currentAction);
    if (arrival != robot.actionArrivals.end() &&
        robot.actions[robot.currentAction].status == kActionRunning &&
        arrival->second <= std::chrono::steady_clock::now()) {
        end_action(robot, robot.actions[robot.currentAction], kActionFinished);
    }
}

// Motion rows are searched first, then the table; boost::none means the command is unknown.
// Exceptions thrown by the helpers, such as std::invalid_argument, pass through to the caller.
boost::optional<Json::Value> answer_command(RobotData& robot, const std::string& command,
                                            const Json::Value& args) {
    for (const MotionRow& row : kMotionRows) {
        if (command == row.command) {
            return start_action(robot, row, args);
        }
    }
    for (const CommandRow& row : command_rows()) {
        if (command == row.command) {
            return row.answer(robot, args);
        }
    }
    return boost::none;
}

// Motion commands come first, then the table's rows, in the same order that answer_command
// searches them.
std::vector<std::string> command_names() {
    std::vector<std::string> names;
    for (const MotionRow& row : kMotionRows) {
        names.push_back(row.command);
    }
    for (const CommandRow& row : command_rows()) {
        names.push_back(row.command);
    }
    return names;
}

}  // namespace vexa::test::sim::detail
