// The impact sensors every simulated robot has, and what the simulator program's robot holds
// beyond a fresh one, read back through the commands a client sends.
#include "sim/program_robot.h"

#include <string>

#include <gtest/gtest.h>

#include "sim/detail/wire_forms.h"
#include "sim/robot_state.h"
#include "support/json_values.h"

namespace vexa::test::sim {
namespace {

using vexa::test::parse_json;

bool program_robot_rejected(const Json::Value& result) {
    return result.isObject() && result["codestr"].asString() == "invalid_arguments";
}

TEST(ImpactSensorSimTest, ListsSixSensorsAndReadsEachById) {
    RobotState robot;
    const Json::Value sensors = robot.answer("getsensors", Json::Value());
    ASSERT_EQ(sensors.size(), 6u);
    const Json::Value all = robot.answer("getsensorvalues", Json::Value());
    for (Json::ArrayIndex i = 0; i < sensors.size(); ++i) {
        EXPECT_EQ(sensors[i]["id"].asInt(), static_cast<int>(i));
        EXPECT_TRUE(all.isMember(std::to_string(i))) << i;
        const Json::Value one =
            robot.answer("getsensorvalue", parse_json("{\"sensorId\":" + std::to_string(i) + "}"));
        EXPECT_TRUE(one.isMember("value")) << i;
    }
    EXPECT_TRUE(
        program_robot_rejected(robot.answer("getsensorvalue", parse_json(R"({"sensorId":6})"))));
}

// Unknown ids among known ones are left out; only a request of unknown ids alone is refused.
TEST(ImpactSensorSimTest, ReadsByIdListSkipUnknownIds) {
    struct Row {
        const char* ids;
        int readings;  // -1: refused
    };
    const Row rows[] = {
        {"[]", 0},   {"[4]", 1},     {"[0,1,2,3,4,5]", 6}, {"[0,1,2,3,4,5,6]", 6},
        {"[6]", -1}, {"[-1,7]", -1},
    };
    RobotState robot;
    for (const Row& row : rows) {
        const Json::Value result = robot.answer(
            "getsensorvaluesbyid", parse_json(std::string("{\"sensors\":") + row.ids + "}"));
        if (row.readings < 0) {
            EXPECT_TRUE(program_robot_rejected(result)) << row.ids;
        } else {
            ASSERT_TRUE(result.isArray()) << row.ids;
            EXPECT_EQ(static_cast<int>(result.size()), row.readings) << row.ids;
        }
    }
}

TEST(ProgramRobotTest, HoldsADockAPointOfInterestATrackAndAnchorPointsAndConfirmsWallRemovals) {
    RobotState robot;
    furnish_program_robot(robot);

    EXPECT_EQ(robot.mapKinds(), (std::vector<int>{0, 10, 20}));
    const Json::Value anchors =
        robot.answer("getmapdata", parse_json(R"({"type":1,"kind":20,"partially":false})"));
    EXPECT_EQ(anchors["type"].asInt(), 1);
    EXPECT_EQ(anchors["points"].size(), 2u);
    EXPECT_EQ(robot.answer("gethomedocks", Json::Value()).size(), 1u);
    EXPECT_TRUE(robot.answer("getpois", Json::Value())["payload"].isMember("reception"));
    EXPECT_EQ(robot.lines(1).size(), 1u);
    // Walls are left to the programs: they add and clear their own.
    EXPECT_TRUE(robot.lines(0).empty());
    EXPECT_TRUE(
        robot.answer("clearwallbyid", parse_json(R"({"usage":"virtual_wall","id":9})")).asBool());
}

// The programs read a map through an empty rectangle, which the client sends without an area, and
// expect no cells there while the map itself is known; an area still reads its cells.
TEST(ProgramRobotTest, MapReadWithoutAnAreaGivesNoCellsWhileTheMapStaysKnown) {
    RobotState robot;
    furnish_program_robot(robot);
    SimBitmap mapped;
    mapped.realX = -1.0f;
    mapped.realY = -1.0f;
    mapped.width = 4;
    mapped.height = 4;
    mapped.resolution = 0.5f;
    mapped.cells.assign(16, 100);
    robot.setBitmap(0, mapped);

    const SimBitmap throughNothing = detail::bitmap_from_json(
        robot.answer("getmapdata", parse_json(R"({"type":0,"kind":0,"partially":false})")));
    EXPECT_EQ(throughNothing.width, 0);
    EXPECT_EQ(throughNothing.height, 0);
    EXPECT_TRUE(throughNothing.cells.empty());

    EXPECT_EQ(robot.answer("getknownarea", parse_json(R"({"type":0,"kind":0,"partially":false})")),
              parse_json(R"({"x":-1.0,"y":-1.0,"width":2.0,"height":2.0})"));
    const SimBitmap window = detail::bitmap_from_json(robot.answer(
        "getmapdata",
        parse_json(
            R"({"type":0,"kind":0,"partially":false,"area":{"x":-1,"y":-1,"width":2,"height":2}})")));
    EXPECT_EQ(window, mapped);
    // Maps of the other types have no window: they read whole.
    EXPECT_EQ(robot.answer("getmapdata", parse_json(R"({"type":1,"kind":20})"))["points"].size(),
              2u);
}

}  // namespace
}  // namespace vexa::test::sim
