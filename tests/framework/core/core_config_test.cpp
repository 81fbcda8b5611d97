/*
 * Checks how config nodes are read into a pose and a rectangle and written back.
 * ConfigParser<T>::parse fills an existing object and returns false on bad input.
 * ConfigParser<T>::generate writes every member. LogCapture records what the "vexa.system.config"
 * channel logs while a test runs, so each failure's reasons can be checked.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "core/pose_config.h"
#include "core/rectangle_config.h"
#include "support/json_values.h"
#include "support/log_capture.h"

namespace vexa::system::config {
namespace {

using vexa::test::LogCapture;

using vexa::test::parse_json;

// Compared as compact text, so a real 0.0 and an integer 0 differ as they do in generated files.
using vexa::test::compact;
// Parses the literal and then compacts it, so expected text and generated output go through the
// same formatting before they are compared.
std::string compact(const char* text) {
    return compact(parse_json(text));
}

// Compared exactly against the captured log reasons, so it must keep the parser's wording as it
// is, character for character.
const char* const kNotANumber = "Failed to parse numberic value: config node is not a number";

TEST(CoreConfigParserTest, PoseMembersDefaultToZero) {
    vexa::core::Pose pose(vexa::core::Location(1, 2, 3), vexa::core::Rotation(4, 5, 6));
    // An empty object resets all six members to zero, so values the pose held before parse are not
    // kept.
    EXPECT_TRUE(ConfigParser<vexa::core::Pose>::parse(parse_json("{}"), pose));
    EXPECT_EQ(pose, vexa::core::Pose());

    EXPECT_TRUE(
        ConfigParser<vexa::core::Pose>::parse(parse_json(R"({"x":1.5,"roll":-0.25})"), pose));
    EXPECT_EQ(pose.x(), 1.5);
    EXPECT_EQ(pose.roll(), -0.25);
    // generate writes members that are zero as reals, such as "y":0.0, so the compact text of 0.0
    // must match and an integer 0 would not.
    EXPECT_EQ(compact(ConfigParser<vexa::core::Pose>::generate(pose, false)),
              compact(R"({"x":1.5,"y":0.0,"z":0.0,"yaw":0.0,"pitch":0.0,"roll":-0.25})"));
}

TEST(CoreConfigParserTest, MalformedPoseIsRefusedNotThrown) {
    // Only the config channel is captured, so reasons logged on other channels do not appear in
    // configReasons.
    LogCapture capture({"vexa.system.config"});
    vexa::core::Pose pose;
    EXPECT_FALSE(ConfigParser<vexa::core::Pose>::parse(parse_json(R"({"y":"north"})"), pose));
    // A bad member gives two reasons: the numeric failure first, then the name of the field that
    // caused it.
    EXPECT_EQ(capture.configReasons(), (std::vector<std::string>{kNotANumber, "Field: y"}));
    EXPECT_FALSE(ConfigParser<vexa::core::Pose>::parse(parse_json("[1,2]"), pose));
    // Here an array fails at the first member looked up, x, because the node is not an object.
    // Only this one reason is expected, so the reason from the earlier parse does not appear in
    // this check.
    EXPECT_EQ(
        capture.configReasons(),
        (std::vector<std::string>{"Failed to parse child `x': config node is not a JSON object"}));
}

TEST(CoreConfigParserTest, RectangleNeedsItsSizeAndSaysNothingWithoutIt) {
    using Rectangle = vexa::core::detail::_Rectangle<Eigen::Vector2f>;
    LogCapture capture({"vexa.system.config"});
    // Every member is set to 9 so the test can see that a refused parse leaves the object
    // unchanged.
    Rectangle rectangle(9, 9, 9, 9);
    // A missing height makes parse return false without logging anything, unlike the pose's bad
    // number.
    EXPECT_FALSE(
        ConfigParser<Rectangle>::parse(parse_json(R"({"x":1,"y":2,"width":3})"), rectangle));
    EXPECT_EQ(rectangle.x(), 9.0f);
    EXPECT_TRUE(capture.messages().empty());

    // Width and height are needed. Missing x and y read as 0.
    EXPECT_TRUE(
        ConfigParser<Rectangle>::parse(parse_json(R"({"width":3.5,"height":4})"), rectangle));
    EXPECT_EQ(rectangle.x(), 0.0f);
    EXPECT_EQ(rectangle.width(), 3.5f);
    EXPECT_EQ(rectangle.height(), 4.0f);
    // The float members are written as reals even when they hold whole values, for example height
    // 4 is written as 4.0.
    EXPECT_EQ(compact(ConfigParser<Rectangle>::generate(rectangle, false)),
              compact(R"({"x":0.0,"y":0.0,"width":3.5,"height":4.0})"));
}

}  // namespace
}  // namespace vexa::system::config
