/*
 * Holds the simulated robot's state in one detail::RobotData behind a single mutex, and gives the
 * fronts typed getters and setters plus a JSON command entry point. Every member shown, other than
 * the constructor and destructor, locks the mutex and returns copies, so no caller keeps a
 * reference into the shared data. The constructor seeds map kind 0 with a small walled room and
 * kind 10 with an empty bitmap, then hands the data to detail::seed_system_resource. Maps live in
 * two containers, bitmaps and otherMaps, which mapKinds merges and setBitmap and eraseMap keep
 * apart.
 */
#include "sim/robot_state.h"

#include <algorithm>
#include <exception>

#include "sim/detail/robot_data.h"
#include "sim/detail/system_resource_answers.h"
#include "sim/detail/wire_forms.h"

namespace vexa::test::sim {

namespace {

// A small room: occupied border cells around free space.
SimBitmap small_room(std::uint32_t timestamp) {
    // Builds an 8 x 6 grid at 0.05 per cell from origin (-0.2, -0.15), so it spans x -0.2..0.2 and
    // y -0.15..0.15, centred on 0. Cells are pushed row by row, so cell (x, y) sits at index y *
    // width + x.
    SimBitmap room;
    room.width = 8;
    room.height = 6;
    room.realX = -0.2f;
    room.realY = -0.15f;
    room.resolution = 0.05f;
    room.timestamp = timestamp;
    for (int y = 0; y < room.height; ++y) {
        for (int x = 0; x < room.width; ++x) {
            // For example, x == 7 or y == 5 is border. That gives 24 cells of 100 and the 6 x 4 =
            // 24 inner cells of 0.
            const bool border = x == 0 || y == 0 || x == room.width - 1 || y == room.height - 1;
            room.cells.push_back(border ? 100 : 0);
        }
    }
    return room;
}

}  // namespace

// Floats are compared exactly, so poses match only when built from the same values.
bool operator==(const SimPose& a, const SimPose& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.yaw == b.yaw && a.pitch == b.pitch &&
           a.roll == b.roll;
}

std::ostream& operator<<(std::ostream& out, const SimPose& pose) {
    return out << "(" << pose.x << ", " << pose.y << ", " << pose.z << "; " << pose.yaw << ", "
               << pose.pitch << ", " << pose.roll << ")";
}

std::ostream& operator<<(std::ostream& out, const SimLine& line) {
    return out << "#" << line.id << " (" << line.startX << ", " << line.startY << ") - ("
               << line.endX << ", " << line.endY << ")";
}

bool operator==(const SimLine& a, const SimLine& b) {
    return a.startX == b.startX && a.startY == b.startY && a.endX == b.endX && a.endY == b.endY &&
           a.id == b.id;
}

bool operator==(const SimBitmap& a, const SimBitmap& b) {
    return a.realX == b.realX && a.realY == b.realY && a.width == b.width && a.height == b.height &&
           a.resolution == b.resolution && a.cells == b.cells && a.timestamp == b.timestamp;
}

RobotState::RobotState() : data_(new detail::RobotData) {
    // Timestamp 1 gives the seeded room a known stamp that tests can compare against.
    data_->bitmaps[0] = small_room(1);
    data_->bitmaps[10] = SimBitmap();  // nothing swept yet
    detail::seed_system_resource(*data_);
}

RobotState::~RobotState() = default;

SimPose RobotState::pose() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_->pose;
}

void RobotState::setPose(const SimPose& pose) {
    std::lock_guard<std::mutex> lock(mutex_);
    data_->pose = pose;
}

boost::optional<SimPose> RobotState::homePose() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_->homePose;
}

void RobotState::setHomePose(const boost::optional<SimPose>& pose) {
    std::lock_guard<std::mutex> lock(mutex_);
    data_->homePose = pose;
}

std::vector<SimLine> RobotState::lines(int usage) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = data_->lines.find(usage);
    // Uses find rather than operator[], so asking for an unknown usage returns an empty list
    // without adding an entry.
    return found == data_->lines.end() ? std::vector<SimLine>() : found->second;
}

void RobotState::setLines(int usage, const std::vector<SimLine>& lines) {
    std::lock_guard<std::mutex> lock(mutex_);
    data_->lines[usage] = lines;
}

std::vector<int> RobotState::mapKinds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Kinds from both containers are gathered and sorted ascending, so bitmap and non-bitmap maps
    // come out interleaved by kind.
    std::vector<int> kinds;
    for (const auto& entry : data_->bitmaps)
        kinds.push_back(entry.first);
    for (const auto& entry : data_->otherMaps)
        kinds.push_back(entry.first);
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

boost::optional<SimBitmap> RobotState::bitmap(int kind) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = data_->bitmaps.find(kind);
    if (found == data_->bitmaps.end()) {
        return boost::none;
    }
    return found->second;
}

void RobotState::setBitmap(int kind, const SimBitmap& bitmap) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing the kind from otherMaps first leaves it held only as a bitmap, so the same kind is
    // not kept in both containers.
    data_->otherMaps.erase(kind);
    data_->bitmaps[kind] = bitmap;
}

void RobotState::eraseMap(int kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing a kind absent from either container is a no-op.
    data_->otherMaps.erase(kind);
    data_->bitmaps.erase(kind);
}

boost::optional<std::string> RobotState::systemParameter(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = data_->systemParameters.find(name);
    if (found == data_->systemParameters.end()) {
        return boost::none;
    }
    return found->second;
}

void RobotState::setSystemParameter(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    data_->systemParameters[name] = value;
}

void RobotState::setFixedSystemParameters(bool fixed) {
    std::lock_guard<std::mutex> lock(mutex_);
    data_->fixedSystemParameters = fixed;
}

void RobotState::setActionPollsUntilDone(unsigned polls) {
    std::lock_guard<std::mutex> lock(mutex_);
    data_->pollsUntilDone = polls;
}

void RobotState::setMotionSpeeds(double metresPerSecond, double radiansPerSecond) {
    std::lock_guard<std::mutex> lock(mutex_);
    data_->metresPerSecond = metresPerSecond;
    data_->radiansPerSecond = radiansPerSecond;
}

std::vector<SimAction> RobotState::actions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<SimAction> actions;
    for (const auto& entry : data_->actions)
        actions.push_back(entry.second);
    return actions;
}

boost::optional<SimAction> RobotState::action(std::uint32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = data_->actions.find(id);
    if (found == data_->actions.end()) {
        return boost::none;
    }
    return found->second;
}

// An unknown id is silently ignored; no action is created.
void RobotState::setActionStatus(std::uint32_t id, std::int32_t status) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = data_->actions.find(id);
    if (found != data_->actions.end()) {
        found->second.status = status;
    }
}

// The callback runs with the mutex held. Because std::mutex is not recursive, calling any locking
// member of this object from inside `use` would deadlock.
Json::Value RobotState::withData(const std::function<Json::Value(detail::RobotData&)>& use) {
    std::lock_guard<std::mutex> lock(mutex_);
    return use(*data_);
}

std::vector<Json::Value> RobotState::scheduledTasks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_->scheduledTasks;
}

Json::Value RobotState::answer(const std::string& command, const Json::Value& args) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        // detail::settle_motion runs on the data before every command, under the same lock as the
        // command itself.
        detail::settle_motion(*data_);
        const boost::optional<Json::Value> result = detail::answer_command(*data_, command, args);
        // An empty optional from the command table means the command is unknown, which is reported
        // as "unsupported_command".
        if (!result) {
            return detail::status_json("unsupported_command");
        }
        // A null "result" makes the reply illegal; the table must never produce one.
        return result->isNull() ? detail::status_json("operation_fail") : *result;
    } catch (const std::exception&) {
        // Any std::exception, from settling or from the table, is reported as "invalid_arguments"
        // instead of escaping to the front.
        return detail::status_json("invalid_arguments");
    }
}

}  // namespace vexa::test::sim
