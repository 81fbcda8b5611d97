// The simulated robot's system resource as the platform programs see it: the moving-speed
// parameter and which names it refuses, health errors that clearing removes, the network modes,
// and restarts.
#include <string>

#include <gtest/gtest.h>

#include "sim/detail/wire_forms.h"
#include "sim/robot_state.h"
#include "support/json_values.h"

namespace vexa::test::sim {
namespace {

using vexa::test::parse_json;

// The truth value a client reads: a JSON boolean, or a status object by its code.
bool sr_truth(const Json::Value& result) {
    // A status object counts as true only when its code is nonzero, so an invalid_arguments reply,
    // whose code is 0, reads as false, the same as a false boolean.
    return result.isObject() ? result["code"].asUInt() != 0 : result.asBool();
}

// Sends setsystemparameter with the name and value as strings and returns the raw answer, so each
// caller chooses how to read it.
Json::Value sr_set(RobotState& robot, const std::string& name, const std::string& value) {
    Json::Value args(Json::objectValue);
    args["param"] = name;
    args["value"] = value;
    return robot.answer("setsystemparameter", args);
}

// Returns the answer as compact JSON, so a string value comes back quoted, as in "medium", and a
// refusal as its whole status object.
std::string sr_get(RobotState& robot, const std::string& name) {
    Json::Value args(Json::objectValue);
    args["param"] = name;
    return detail::compact_json(robot.answer("getsystemparameter", args));
}

TEST(SimSystemResourceTest, MovingSpeedTakesOnlyItsThreeValues) {
    RobotState robot;
    EXPECT_EQ(sr_get(robot, "base.max_moving_speed"), "\"medium\"");
    for (const char* value : {"high", "low", "medium"}) {
        EXPECT_TRUE(sr_truth(sr_set(robot, "base.max_moving_speed", value))) << value;
        EXPECT_EQ(sr_get(robot, "base.max_moving_speed"), std::string("\"") + value + "\"");
    }
    // Values are matched case-sensitively: "High" is refused, and the speed stays at "medium", the
    // last value the loop set.
    EXPECT_FALSE(sr_truth(sr_set(robot, "base.max_moving_speed", "High")));
    EXPECT_EQ(sr_get(robot, "base.max_moving_speed"), "\"medium\"");
}

TEST(SimSystemResourceTest, FixedParametersRefuseNamesTheRobotLacks) {
    RobotState robot;
    EXPECT_EQ(sr_get(robot, "abcdefg"), R"({"code":0,"codestr":"invalid_arguments"})");
    EXPECT_TRUE(sr_truth(sr_set(robot, "volume", "3")));  // learnt by default

    // Once fixed, an unknown name is refused on both set and get, while volume, set before, is
    // still accepted; setSystemParameter adds brightness, so a later set of it succeeds.
    robot.setFixedSystemParameters(true);
    EXPECT_FALSE(sr_truth(sr_set(robot, "abcdefg", "hijklmn")));
    EXPECT_EQ(sr_get(robot, "abcdefg"), R"({"code":0,"codestr":"invalid_arguments"})");
    EXPECT_TRUE(sr_truth(sr_set(robot, "volume", "4")));  // a name it has
    robot.setSystemParameter("brightness", "1");
    EXPECT_TRUE(sr_truth(sr_set(robot, "brightness", "2")));
}

// Lists the baseError ids in order, each followed by a space, then one letter or dash for each of
// the warning, error and fatal flags; a fresh robot gives "1 2 WE-".
std::string sr_error_ids(RobotState& robot) {
    const Json::Value health = robot.answer("getrobothealth", Json::Value());
    std::string ids;
    for (const Json::Value& error : health["baseError"]) {
        ids += std::to_string(error["id"].asInt()) + " ";
    }
    return ids + (health["hasWarning"].asBool() ? "W" : "-") +
           (health["hasError"].asBool() ? "E" : "-") + (health["hasFatal"].asBool() ? "F" : "-");
}

TEST(SimSystemResourceTest, ClearingRemovesOnlyTheErrorWithTheId) {
    RobotState robot;
    EXPECT_EQ(sr_error_ids(robot), "1 2 WE-");
    // Clearing id 3, which is not present, changes nothing; clearing 2 also drops the error flag,
    // and clearing 1 drops the warning flag, leaving only dashes.
    robot.answer("clearrobothealth", Json::Value(3));
    EXPECT_EQ(sr_error_ids(robot), "1 2 WE-");
    robot.answer("clearrobothealth", Json::Value(2));
    EXPECT_EQ(sr_error_ids(robot), "1 W--");
    robot.answer("clearrobothealth", Json::Value(1));
    EXPECT_EQ(sr_error_ids(robot), "---");
    // The id must be a JSON number: the string "1" is refused with invalid_arguments.
    EXPECT_EQ(detail::compact_json(robot.answer("clearrobothealth", Json::Value("1"))),
              R"({"code":0,"codestr":"invalid_arguments"})");
}

TEST(SimSystemResourceTest, NetworkModesChangeTheStatus) {
    struct Case {
        const char* args;
        bool accepted;
        const char* status;  // "getnetworkstatus" afterwards
    };
    // The cases run in order on one robot, so each expected status depends on the ones before it:
    // the refused requests, mode 1 without ssid and mode 5, leave the previous status untouched.
    const Case cases[] = {
        {R"({"networkmode":2,"option":null})", true, R"({"networkstatus":null})"},
        {R"({"networkmode":0,"option":null})", true, R"({"networkstatus":null})"},
        {R"({"networkmode":1,"option":{"ssid-test":"x"}})", false, R"({"networkstatus":null})"},
        {R"({"networkmode":1,"option":{"ssid":"lab","password":"secret","channel":"auto"}})", true,
         R"({"networkstatus":{"IP":"127.0.0.1","MODE":"AP","SSID":"lab"}})"},
        {R"({"networkmode":0,"option":{"ssid":"office","password":"secret"}})", true,
         R"({"networkstatus":{"IP":"127.0.0.1","MODE":"STA","SSID":"office"}})"},
        {R"({"networkmode":5,"option":null})", false,
         R"({"networkstatus":{"IP":"127.0.0.1","MODE":"STA","SSID":"office"}})"},
    };
    RobotState robot;
    EXPECT_EQ(detail::compact_json(robot.answer("getnetworkstatus", Json::Value())),
              R"({"networkstatus":{"IP":"127.0.0.1","MODE":"STA","SSID":"velmaris-sim"}})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(sr_truth(robot.answer("confignetwork", parse_json(c.args))), c.accepted);
        EXPECT_EQ(detail::compact_json(robot.answer("getnetworkstatus", Json::Value())), c.status);
    }
}

TEST(SimSystemResourceTest, SoftAndHardRestartsAreAccepted) {
    RobotState robot;
    // Restart modes 0 and 1 are accepted; 9 is outside them and is refused.
    EXPECT_TRUE(sr_truth(robot.answer("restartmodule", parse_json(R"({"restartMode":0})"))));
    EXPECT_TRUE(sr_truth(robot.answer("restartmodule", parse_json(R"({"restartMode":1})"))));
    EXPECT_FALSE(sr_truth(robot.answer("restartmodule", parse_json(R"({"restartMode":9})"))));
}

}  // namespace
}  // namespace vexa::test::sim
