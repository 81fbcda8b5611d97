// The simulated robot's maps and localisation, without sockets: what the conformance programs'
// location cases rely on (windowed reads, the explorer map drawn while moving, the sweep map that
// refuses uploads, the manual relocalisation's statuses).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/detail/wire_forms.h"
#include "sim/robot_state.h"
#include "support/json_values.h"

namespace vexa::test::sim {
namespace {

using vexa::test::parse_json;

// Compact text of a reply; the expected area strings below use the same form, with members in
// JsonCpp's key order and reals written with a decimal point, so they compare as plain strings.
std::string location_text(const Json::Value& value) {
    return detail::compact_json(value);
}

// Every bitmap built here has 0.5 m cells, so a side in cells is twice the metres it covers: a 4
// by 4 map at the origin spans 2 m by 2 m.
SimBitmap location_bitmap(float x, float y, std::int32_t width, std::int32_t height,
                          std::vector<std::uint8_t> cells) {
    SimBitmap map;
    map.realX = x;
    map.realY = y;
    map.width = width;
    map.height = height;
    map.resolution = 0.5f;
    map.cells = std::move(cells);
    return map;
}

// Wraps a bitmap as a setmapdata package of the given kind; the nested map carries its own type
// field too, set to 0 like the package's.
Json::Value map_package(int kind, bool partially, const SimBitmap& map) {
    Json::Value package(Json::objectValue);
    package["type"] = 0;
    package["kind"] = kind;
    package["partially"] = partially;
    package["map"] = detail::bitmap_json(map);
    package["map"]["type"] = 0;
    return package;
}

// The area is JSON text and is added only when given, so map_request(0) reads
// {"type":0,"kind":0,"partially":false} and asks for the whole map.
Json::Value map_request(int kind, const std::string& area = "") {
    return parse_json("{\"type\":0,\"kind\":" + std::to_string(kind) + ",\"partially\":false" +
                      (area.empty() ? "" : ",\"area\":" + area) + "}");
}

// The known area of a kind, read without an area and returned as compact text.
std::string known_area(RobotState& robot, int kind) {
    return location_text(robot.answer("getknownarea", map_request(kind)));
}

// Drives the robot through the points and polls its action until it has ended.
void drive(RobotState& robot, const std::string& points) {
    // The motion starts with no options; the reply's id is copied into the status request
    // unchanged.
    const Json::Value started =
        robot.answer("moveto", parse_json("{\"points\":" + points + ",\"options\":{}}"));
    Json::Value status(Json::objectValue);
    status["id"] = started["id"];
    // The empty loop neither sleeps nor gives up: it returns only once a status read answers
    // something other than running, so an action that stayed running would keep it looping.
    while (robot.answer("actionstatus", status)["code"].asInt() == kActionRunning) {
    }
}

bool holds_value(const std::vector<std::uint8_t>& cells, std::uint8_t value) {
    return std::find(cells.begin(), cells.end(), value) != cells.end();
}

TEST(RobotStateLocationTest, ExplorerMapIsDrawnOnlyWhileMapUpdateIsOn) {
    RobotState robot;
    // Clearing kind 0 first leaves an explorer map whose known area is zero-sized at the origin.
    robot.answer("clearmap", Json::Value(0));
    const std::string nothing = R"({"height":0.0,"width":0.0,"x":0.0,"y":0.0})";
    EXPECT_EQ(known_area(robot, 0), nothing);
    // With map update still off, a drive leaves that area untouched.
    drive(robot, "[[1.0,1.0]]");
    EXPECT_EQ(known_area(robot, 0), nothing);

    // Update is switched on for the explorer map before the walls are set and before the second
    // drive, which visits four corners inside them.
    robot.answer("setupdate", parse_json(R"({"kind":0,"value":true})"));
    // Four walls, ids 1 to 4, close a square from -2 to 2 on both axes.
    robot.setLines(0, {{-2, 2, 2, 2, 1}, {2, 2, 2, -2, 2}, {2, -2, -2, -2, 3}, {-2, -2, -2, 2, 4}});
    drive(robot, "[[-1.5,1.5],[-1.5,-1.5],[1.5,-1.5],[1.5,1.5]]");
    // The square spans 4 m; the drawn area is 5 m wide from -2.5, half a metre beyond each wall.
    EXPECT_EQ(known_area(robot, 0), R"({"height":5.0,"width":5.0,"x":-2.5,"y":-2.5})");
    const SimBitmap whole = detail::bitmap_from_json(robot.answer("getmapdata", map_request(0)));
    EXPECT_EQ(whole, *robot.bitmap(0));
    // 100 cells across the 5 m area, so the drawn map has 0.05 m cells.
    EXPECT_EQ(whole.width, 100);
    EXPECT_TRUE(holds_value(whole.cells, 100));  // the walls
    EXPECT_TRUE(holds_value(whole.cells, 127));  // the floor inside them
    // Every cell of the drawn area has been given a value; none reads as 0.
    EXPECT_FALSE(holds_value(whole.cells, 0));
}

TEST(RobotStateLocationTest, AreaReadsCutTheMapAndReadUnseenCellsAsZero) {
    RobotState robot;
    // Cells 1 to 16 in rows of four: the cell at column c and row r holds 4r + c + 1.
    robot.setBitmap(
        0, location_bitmap(0, 0, 4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    // Areas are cut on the 0.5 m grid: x and y from 0.5 to 1.5 are columns 1 and 2 of rows 1 and
    // 2, giving 6, 7, 10, 11; the second area's origin comes out as 1.5, -0.5, and row -0.5 lies
    // below the map, so both its cells read 0; a zero width gives no cells.
    const struct {
        const char* area;
        SimBitmap expected;
    } rows[] = {
        {R"({"x":0.5,"y":0.5,"width":1.0,"height":1.0})",
         location_bitmap(0.5, 0.5, 2, 2, {6, 7, 10, 11})},
        {R"({"x":1.6,"y":-0.4,"width":0.8,"height":0.4})",
         location_bitmap(1.5, -0.5, 2, 1, {0, 0})},
        {R"({"x":0.0,"y":0.0,"width":0.0,"height":0.5})", location_bitmap(0, 0, 0, 1, {})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.area);
        EXPECT_EQ(detail::bitmap_from_json(robot.answer("getmapdata", map_request(0, row.area))),
                  row.expected);
    }
    // An area 2000 m wide, 4000 cells at this resolution, is refused with invalid_arguments rather
    // than cut down.
    EXPECT_EQ(
        robot
            .answer("getmapdata",
                    map_request(0, R"({"x":0.0,"y":0.0,"width":2000.0,"height":1.0})"))["codestr"]
            .asString(),
        "invalid_arguments");

    // After the clear, a 5 m by 5 m read comes back as 100 by 100 zero cells, so the cleared map
    // reads at 0.05 m cells, not the 0.5 m set above.
    robot.answer("clearmap", Json::Value(0));
    const SimBitmap unseen = detail::bitmap_from_json(
        robot.answer("getmapdata", map_request(0, R"({"x":0,"y":0,"width":5,"height":5})")));
    EXPECT_EQ(unseen.width, 100);
    EXPECT_EQ(unseen.cells, std::vector<std::uint8_t>(100 * 100, 0));
}

TEST(RobotStateLocationTest, SweepMapRefusesUploadsAndKeepsItsAreaWhenCleared) {
    RobotState robot;
    const std::string region = R"({"height":5.0,"width":5.0,"x":-2.5,"y":-2.5})";
    // The sweep map reports a 5 m square from -2.5 before anything is stored.
    EXPECT_EQ(known_area(robot, 10), region);
    const SimBitmap offered = location_bitmap(1, 1, 1, 1, {9});
    // Uploads to kind 10 answer false, whole or partial alike.
    EXPECT_EQ(robot.answer("setmapdata", map_package(10, false, offered)), Json::Value(false));
    EXPECT_EQ(robot.answer("setmapdata", map_package(10, true, offered)), Json::Value(false));
    Json::Value withPose(Json::arrayValue);
    withPose.append(map_package(10, false, offered));
    withPose.append(parse_json(R"({"x":3.0,"y":3.0,"yaw":1.0})"));
    // Map and pose together are refused as well, and the pose in that request is not applied: the
    // robot stays at the default pose.
    EXPECT_EQ(robot.answer("setmapandpose", withPose), Json::Value(false));
    EXPECT_EQ(robot.pose(), SimPose());
    EXPECT_EQ(known_area(robot, 10), region);

    // The test side can still set kind 10 directly: 2 by 2 cells at 0.5 m give the 1 m square read
    // next.
    robot.setBitmap(10, location_bitmap(1, 1, 2, 2, {1, 2, 3, 4}));
    const std::string swept = R"({"height":1.0,"width":1.0,"x":1.0,"y":1.0})";
    EXPECT_EQ(known_area(robot, 10), swept);
    // Clearing empties the cells, yet the known area stays the one from before the clear.
    robot.answer("clearmap", Json::Value(10));
    EXPECT_TRUE(robot.bitmap(10)->cells.empty());
    EXPECT_EQ(known_area(robot, 10), swept);
}

TEST(RobotStateLocationTest, PartialUploadIsDrawnIntoTheMapAndAWholeOneReplacesIt) {
    RobotState robot;
    robot.setBitmap(0, location_bitmap(0, 0, 2, 2, {1, 2, 3, 4}));
    // A partial upload answers with a non-zero code; the 1 by 1 piece at x = 1 is column 2 on the
    // 0.5 m grid, one past the map's width.
    EXPECT_TRUE(
        robot.answer("setmapdata", map_package(0, true, location_bitmap(1, 0, 1, 1, {9})))["code"]
            .asUInt());
    // The map widens to 3 columns: row 0 becomes 1, 2, 9, and row 1 becomes 3, 4 and a new cell of
    // 0.
    EXPECT_EQ(robot.bitmap(0)->cells, (std::vector<std::uint8_t>{1, 2, 9, 3, 4, 0}));
    EXPECT_EQ(robot.bitmap(0)->width, 3);

    const SimBitmap whole = location_bitmap(5, 5, 1, 1, {7});
    // A whole upload replaces origin, size and cells alike.
    robot.answer("setmapdata", map_package(0, false, whole));
    EXPECT_EQ(*robot.bitmap(0), whole);
}

TEST(RobotStateLocationTest, ManualRelocalizationRunsForOneStatusReadAndQualityFollowsTheSwitch) {
    RobotState robot;
    const auto status = [&robot] {
        return robot.answer("getmanualrelocalizaitonstatus", Json::Value())["code"].asInt();
    };
    const std::string request = R"({"area":{"x":0,"y":0,"width":0,"height":0},"options":{}})";
    // Before any request, the status reads finished.
    EXPECT_EQ(status(), kActionFinished);
    robot.answer("recoverlocalizationbymanual", parse_json(request));
    // After a request, one read answers running and the next one finished.
    EXPECT_EQ(status(), kActionRunning);
    EXPECT_EQ(status(), kActionFinished);
    robot.answer("recoverlocalizationbymanual", parse_json(request));
    // Aborting a request before its status is read leaves it stopped.
    robot.answer("abortmanualrelocalizaiton", Json::Value());
    EXPECT_EQ(status(), kActionStopped);

    // Quality is 100 by default and 0 once localisation is switched off.
    EXPECT_EQ(robot.answer("getlocalizationquality", Json::Value()).asInt(), 100);
    robot.answer("setlocalization", parse_json(R"({"value":false})"));
    EXPECT_EQ(robot.answer("getlocalizationquality", Json::Value()).asInt(), 0);
}

}  // namespace
}  // namespace vexa::test::sim
