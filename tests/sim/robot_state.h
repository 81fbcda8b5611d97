// The robot that the simulated controller pretends to be: what tests set through this object the
// client reads back over the wire, and what the client changes tests can read here. Every member
// function takes the state's lock, so tests may call them while the simulator answers requests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <json/value.h>
#include <boost/optional.hpp>

namespace vexa::test::sim {

struct SimPose {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double yaw = 0.0;
    double pitch = 0.0;
    double roll = 0.0;
};
bool operator==(const SimPose& a, const SimPose& b);
std::ostream& operator<<(std::ostream& out, const SimPose& pose);

// A virtual wall or track as its 20-byte wire record holds it.
struct SimLine {
    float startX = 0.0f;
    float startY = 0.0f;
    float endX = 0.0f;
    float endY = 0.0f;
    std::int32_t id = 0;
};
bool operator==(const SimLine& a, const SimLine& b);
std::ostream& operator<<(std::ostream& out, const SimLine& line);

// A bitmap map (map type 0) as the controller keeps it per map kind.
struct SimBitmap {
    float realX = 0.0f;
    float realY = 0.0f;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float resolution = 0.05f;
    std::vector<std::uint8_t> cells;
    std::uint32_t timestamp = 0;
};
bool operator==(const SimBitmap& a, const SimBitmap& b);

// Action states as "actionstatus" reports them.
enum SimActionStatus : std::int32_t {
    kActionWaiting = 0,
    kActionRunning = 1,
    kActionFinished = 2,
    kActionPaused = 3,
    kActionStopped = 4,
    kActionError = 5,
};

// One action started by a motion command.
struct SimAction {
    std::uint32_t id = 0;
    std::string command;    // the command that started it, e.g. "moveto"
    std::string name;       // "action_name" of its record ("" where the type alone names it)
    std::int32_t type = 0;  // "action_type" of its record
    std::int32_t status = kActionRunning;
    unsigned statusPolls = 0;  // "actionstatus" requests answered so far
    std::string reason;        // "getactionreason"
    Json::Value args;          // the arguments of the starting command
};

namespace detail {
struct RobotData;
}

class RobotState {
public:
    // A fresh robot at the origin with bitmap maps of kinds 0 and 10 and no artifacts, reporting
    // two health errors (ids 1 and 2) and a station network connection.
    RobotState();
    ~RobotState();
    RobotState(const RobotState&) = delete;
    RobotState& operator=(const RobotState&) = delete;

    SimPose pose() const;
    void setPose(const SimPose& pose);
    boost::optional<SimPose> homePose() const;
    void setHomePose(const boost::optional<SimPose>& pose);

    // Lines by artifact usage (0 virtual walls, 1 virtual tracks, ...).
    std::vector<SimLine> lines(int usage) const;
    void setLines(int usage, const std::vector<SimLine>& lines);

    // Bitmap maps by map kind; maps of other types that the client stored are kept as JSON and
    // are not visible here.
    std::vector<int> mapKinds() const;
    boost::optional<SimBitmap> bitmap(int kind) const;
    void setBitmap(int kind, const SimBitmap& bitmap);
    void eraseMap(int kind);

    boost::optional<std::string> systemParameter(const std::string& name) const;
    void setSystemParameter(const std::string& name, const std::string& value);
    // The robot starts with "base.max_moving_speed" ("high", "low" or "medium"). By default a
    // client may set any other name as well; with fixed parameters, as on a real controller, it
    // can set only the names the robot has (those set here included).
    void setFixedSystemParameters(bool fixed);

    // Motion commands start actions; each reports running for this many status polls and
    // finished from the next poll on (default 1). Applies to actions started afterwards.
    void setActionPollsUntilDone(unsigned polls);
    // Moves, turns and rotations then take the time their length and angle need at these speeds
    // (0, the default: no time, they end by status polls as above) and report running until then;
    // a cancel stops them where they are. Applies to motions started afterwards.
    void setMotionSpeeds(double metresPerSecond, double radiansPerSecond);
    std::vector<SimAction> actions() const;
    boost::optional<SimAction> action(std::uint32_t id) const;
    void setActionStatus(std::uint32_t id, std::int32_t status);

    // The normal answer to one request: the "result" of its reply. Unknown commands answer the
    // "unsupported_command" status, malformed arguments "invalid_arguments".
    Json::Value answer(const std::string& command, const Json::Value& args);
    // Runs `use` on the robot's data under the state's lock, for the resources that only the
    // REST front serves; `use` must not call back into this object.
    Json::Value withData(const std::function<Json::Value(detail::RobotData&)>& use);

    // The scheduled tasks as the client stored them (objects with an integer "id").
    std::vector<Json::Value> scheduledTasks() const;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<detail::RobotData> data_;
};

}  // namespace vexa::test::sim
