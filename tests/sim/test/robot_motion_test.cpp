// How the simulated robot moves: where each motion leaves it, how long it takes at the robot's
// speeds and how a cancel stops it on the way, what a move through no points answers, and paths
// that go around virtual walls.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sim/detail/path_search.h"
#include "sim/detail/wire_forms.h"
#include "sim/robot_state.h"
#include "support/json_values.h"

namespace vexa::test::sim {
namespace {

// Beyond a timed motion's own time: generous, for a loaded machine.
constexpr std::chrono::seconds kMotionWait(10);

using vexa::test::parse_json;

// Starts a motion and follows it to its end, as a client's wait does.
std::uint32_t run_motion(RobotState& robot, const std::string& command, const std::string& args) {
    const std::uint32_t id = robot.answer(command, parse_json(args))["id"].asUInt();
    Json::Value status(Json::objectValue);
    status["id"] = id;
    EXPECT_EQ(robot.answer("actionstatus", status)["code"].asInt(), kActionFinished) << command;
    return id;
}

TEST(RobotMotionTest, StepsTurnsAndRotationsLeaveTheRobotWhereTheyLead) {
    RobotState robot;
    robot.setActionPollsUntilDone(0);
    const double pi = std::acos(-1.0);
    robot.setPose(SimPose{1.0, 1.0, 0.0, pi / 2});
    run_motion(robot, "moveby", R"({"direction":0,"options":{}})");  // forward, facing +y
    EXPECT_NEAR(robot.pose().x, 1.0, 1e-9);
    EXPECT_NEAR(robot.pose().y, 1.2, 1e-9);
    run_motion(robot, "moveby", R"({"direction":1,"options":{}})");  // back again
    EXPECT_NEAR(robot.pose().y, 1.0, 1e-9);
    run_motion(robot, "moveby", R"({"direction":3,"options":{}})");  // left
    EXPECT_NEAR(robot.pose().yaw, pi / 2 + 0.5, 1e-9);
    run_motion(robot, "moveby", R"({"direction":2,"options":{}})");  // right
    EXPECT_NEAR(robot.pose().yaw, pi / 2, 1e-9);
    EXPECT_NEAR(robot.pose().x, 1.0, 1e-9);

    // Headings stay in (-pi, pi]: a relative turn past pi comes out negative.
    run_motion(robot, "rotateto", R"({"angle":2.0,"options":{}})");
    EXPECT_EQ(robot.pose().yaw, 2.0);
    run_motion(robot, "rotate", R"({"angle":3.14,"options":{}})");
    EXPECT_NEAR(robot.pose().yaw, 5.14 - 2 * pi, 1e-9);
    robot.setPose(SimPose{0.0, 0.0, 0.0, -3.0});
    run_motion(robot, "moveby", R"({"direction":2,"options":{}})");  // right, past -pi
    EXPECT_NEAR(robot.pose().yaw, 2 * pi - 3.5, 1e-9);

    // Home is the origin until a home pose is set.
    run_motion(robot, "backhome", "null");
    EXPECT_EQ(robot.pose(), SimPose());
    robot.setHomePose(SimPose{-1.0, 2.0});
    run_motion(robot, "backhome", "null");
    EXPECT_EQ(robot.pose(), (SimPose{-1.0, 2.0}));
}

TEST(RobotMotionTest, AMoveThroughNoPointsStartsNothingAndAppendedJoinsTheCurrentAction) {
    RobotState robot;
    const std::string appended = R"({"points":null,"options":{"flags":["appending"],"mode":0}})";
    const std::string plain = R"({"points":[],"options":{"flags":[],"mode":0}})";
    EXPECT_EQ(robot.answer("moveto", parse_json(appended))["id"].asUInt(), 0u);
    EXPECT_EQ(robot.answer("moveto", parse_json(plain))["id"].asUInt(), 0u);

    const Json::Value velocity = robot.answer("velocitycontrol", Json::Value("enable"));
    const Json::Value joined = robot.answer("moveto", parse_json(appended));
    EXPECT_EQ(joined["id"], velocity["id"]);
    EXPECT_EQ(joined["action_type"].asInt(), 12);
    EXPECT_EQ(robot.answer("moveto", parse_json(plain))["id"].asUInt(), 0u);
    EXPECT_EQ(robot.answer("getcurrentaction", Json::Value())["id"], velocity["id"]);
    EXPECT_EQ(robot.actions().size(), 1u);

    // Points replace the current action with a move, appended or not.
    const Json::Value move = robot.answer(
        "moveto", parse_json(R"({"points":[[1,0]],"options":{"flags":["appending"]}})"));
    EXPECT_NE(move["id"], velocity["id"]);
    EXPECT_EQ(robot.action(velocity["id"].asUInt())->status, kActionStopped);
}

Json::Value action_id(std::uint32_t id) {
    Json::Value args(Json::objectValue);
    args["id"] = id;
    return args;
}

// At the robot's speeds a motion takes the time its length and angle need: it reports running
// until then and arrives after it, at the place it would reach at once without speeds.
TEST(RobotMotionTest, AtItsSpeedsAMotionRunsForItsLengthAndAngle) {
    using std::chrono::milliseconds;
    const struct {
        const char* command;
        const char* args;
        double metresPerSecond;
        double radiansPerSecond;
        milliseconds takes;
        SimPose arrival;
    } rows[] = {
        {"moveby", R"({"direction":0,"options":{}})", 1.0, 0.0, milliseconds(200), {0.2, 0.0}},
        {"moveby", R"({"direction":3,"options":{}})", 0.0, 2.5, milliseconds(200), {0, 0, 0, 0.5}},
        {"rotate", R"({"angle":-0.6,"options":{}})", 1.0, 2.0, milliseconds(300), {0, 0, 0, -0.6}},
        {"rotateto", R"({"angle":0.9,"options":{}})", 1.0, 3.0, milliseconds(300), {0, 0, 0, 0.9}},
        // 0.3 m, then 0.4 m, then a turn of 0.2 rad.
        {"moveto",
         R"({"points":[[0.3,0],[0.3,0.4]],"yaw":0.2,"options":{}})",
         3.5,
         1.0,
         milliseconds(400),
         {0.3, 0.4, 0, 0.2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args);
        RobotState robot;
        robot.setMotionSpeeds(row.metresPerSecond, row.radiansPerSecond);
        const auto start = std::chrono::steady_clock::now();
        const std::uint32_t id = robot.answer(row.command, parse_json(row.args))["id"].asUInt();
        std::int32_t status = robot.answer("actionstatus", action_id(id))["code"].asInt();
        if (std::chrono::steady_clock::now() - start < row.takes) {
            EXPECT_EQ(status, kActionRunning);
            EXPECT_EQ(robot.answer("getcurrentaction", Json::Value())["id"].asUInt(), id);
        }
        const auto limit = start + row.takes + kMotionWait;
        while (status == kActionRunning && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(milliseconds(5));  // the robot's clock, not a handshake
            status = robot.answer("actionstatus", action_id(id))["code"].asInt();
        }
        EXPECT_EQ(status, kActionFinished);
        EXPECT_GE(std::chrono::steady_clock::now() - start, row.takes);
        EXPECT_NEAR(robot.pose().x, row.arrival.x, 1e-9);
        EXPECT_NEAR(robot.pose().y, row.arrival.y, 1e-9);
        EXPECT_NEAR(robot.pose().yaw, row.arrival.yaw, 1e-9);
        EXPECT_EQ(robot.answer("getcurrentaction", Json::Value())["id"].asUInt(), 0u);
    }
}

// A motion under way stays running however often it is polled; a cancel stops it where it is,
// and the next motion takes its time again.
TEST(RobotMotionTest, ACancelStopsAMotionOnItsWay) {
    RobotState robot;
    robot.setPose(SimPose{1.0, 2.0});
    robot.setMotionSpeeds(0.001, 0.001);  // 200 s for one step
    const std::uint32_t id =
        robot.answer("moveby", parse_json(R"({"direction":0,"options":{}})"))["id"].asUInt();
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_EQ(robot.answer("actionstatus", action_id(id))["code"].asInt(), kActionRunning);
    }
    EXPECT_EQ(robot.answer("actionstage", action_id(id)).asString(), "ActionRunning");

    robot.answer("cancelaction", action_id(id));

    EXPECT_EQ(robot.answer("actionstatus", action_id(id))["code"].asInt(), kActionStopped);
    EXPECT_EQ(robot.answer("getactionreason", action_id(id)).asString(), "cancelled");
    EXPECT_EQ(robot.answer("getcurrentaction", Json::Value())["id"].asUInt(), 0u);
    EXPECT_EQ(robot.pose(), (SimPose{1.0, 2.0}));
    const std::uint32_t next =
        robot.answer("rotate", parse_json(R"({"angle":1.0,"options":{}})"))["id"].asUInt();
    EXPECT_EQ(robot.answer("actionstatus", action_id(next))["code"].asInt(), kActionRunning);
}

SimLine wall(float startX, float startY, float endX, float endY) {
    return SimLine{startX, startY, endX, endY, 0};
}

// Every leg of the path, checked against every wall.
bool path_crosses(const std::vector<SimPose>& path, const std::vector<SimLine>& walls) {
    for (std::size_t i = 1; i < path.size(); ++i) {
        for (const SimLine& line : walls) {
            SimPose start;
            start.x = line.startX;
            start.y = line.startY;
            SimPose end;
            end.x = line.endX;
            end.y = line.endY;
            if (detail::segments_meet(path[i - 1], path[i], start, end)) {
                return true;
            }
        }
    }
    return false;
}

TEST(RobotMotionTest, PathsGoAroundWallsAndNoneLeadsIntoAClosedSquare) {
    const SimPose from{0.0, 0.0};
    const SimPose to{3.0, 0.0};
    EXPECT_EQ(detail::search_path(from, to, {}), (std::vector<SimPose>{from, to}));

    const std::vector<SimLine> across = {wall(1.5f, -1.0f, 1.5f, 1.0f)};
    const std::vector<SimPose> around = detail::search_path(from, to, across);
    ASSERT_GE(around.size(), 3u);
    EXPECT_EQ(around.front(), from);
    EXPECT_EQ(around.back(), to);
    EXPECT_FALSE(path_crosses(around, across));

    // The square the conformance program builds around the robot: nothing leads out of it.
    const std::vector<SimLine> square = {wall(-2, 2, 2, 2), wall(-2, 2, -2, -2), wall(2, -2, 2, 2),
                                         wall(2, -2, -2, -2)};
    EXPECT_TRUE(detail::search_path(from, SimPose{3.0, 3.0}, square).empty());
    EXPECT_FALSE(detail::search_path(from, SimPose{1.0, -1.0}, square).empty());

    // Over the wire: the search takes the robot's walls.
    RobotState robot;
    robot.setLines(0, square);
    const Json::Value outside = parse_json(R"({"target":{"x":3,"y":3,"z":0},"timeout":10000})");
    EXPECT_TRUE(robot.answer("searchpath", outside)["path_points"].isNull());
    robot.setLines(0, {});
    EXPECT_EQ(robot.answer("searchpath", outside)["path_points"].size(), 2u);
}

}  // namespace
}  // namespace vexa::test::sim
