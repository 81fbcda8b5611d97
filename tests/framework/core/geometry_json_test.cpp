// JSON forms of the geometry value types: one row per form, then the readers' alternative input
// forms and failures.
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "core/door_desc_json.h"
#include "core/home_desc_json.h"
#include "core/line_json.h"
#include "core/location_json.h"
#include "core/point_json.h"
#include "core/pose_json.h"
#include "core/quaternion_json.h"
#include "core/rectangle_json.h"
#include "core/rotation.h"
#include "support/json_form.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::test {
namespace {

using vexa::core::Line;
using vexa::core::Location;
using vexa::core::Point;
using vexa::core::Pose;
using vexa::core::Quaternion;
using vexa::core::Rotation;
using vexa::system::serialization::json::Serializer;
using FloatRectangle = vexa::core::detail::_Rectangle<Eigen::Vector2f>;
using IntRectangle = vexa::core::detail::_Rectangle<Eigen::Vector2i>;
using OrientedRectangle = vexa::core::detail::_OrientedRectangle<Eigen::Vector2f>;
using ByteVector = std::vector<std::uint8_t>;

// The JSON text of a byte-vector string holding `count` zero bytes.
std::string zero_bytes_text(std::size_t count) {
    return "\"" + Serializer<ByteVector>::serialize(ByteVector(count)).asString() + "\"";
}

TEST(GeometryJsonTest, FormsWriteAndReadBack) {
    expectJsonForm(Location(1.5, -2, 0.25), R"({"x":1.5,"y":-2.0,"z":0.25})");
    expectJsonForm(Location(1.25, -7, 1e300), R"({"x":1.25,"y":-7.0,"z":1e300})");
    // Floats are widened to doubles on the wire.
    expectJsonForm(Point(0.1f, -3), R"({"x":0.10000000149011612,"y":-3.0})");
    expectJsonForm(Quaternion(1, 2, 3, 4), R"({"x":1.0,"y":2.0,"z":3.0,"w":4.0})");
    expectJsonForm(Pose(Location(1.5, -2.25, 3e-9), Rotation(0.1, -0.2, 3.0)),
                   R"({"x":1.5,"y":-2.25,"z":3e-9,"yaw":0.1,"pitch":-0.2,"roll":3.0})");
    expectJsonForm(FloatRectangle(0.1f, -2, 3.5f, 4),
                   R"({"x":0.10000000149011612,"y":-2.0,"width":3.5,"height":4.0})");
    expectJsonForm(IntRectangle(-1, 2, 30, 40), R"({"x":-1,"y":2,"width":30,"height":40})");
    expectJsonForm(OrientedRectangle(Eigen::Vector2f(1, 2), Eigen::Vector2f(3, 4), 0.5f),
                   R"({"sx":1.0,"sy":2.0,"ex":3.0,"ey":4.0,"halfwidth":0.5})");

    vexa::core::HomeDesc home;
    home.pose = Pose(Location(1, 2, 0), Rotation(0.5, 0, 0));
    home.length = 0.75;
    home.name = "dock A";
    expectJsonForm(home, R"({"pose":{"x":1.0,"y":2.0,"z":0.0,"yaw":0.5,"pitch":0.0,"roll":0.0},
                             "length":0.75,"name":"dock A"})");
    vexa::core::DoorDesc door;
    door.start = Eigen::Vector2f(1, 2);
    door.end = Eigen::Vector2f(3, 4.5f);
    door.type = -3;
    expectJsonForm(door, R"({"start":{"x":1.0,"y":2.0},"end":{"x":3.0,"y":4.5},"type":-3})");
}

TEST(GeometryJsonTest, ReadersTakeMissingMembersAsZero) {
    expectJsonReadsAs<Pose>(R"({"x":1})",
                            R"({"x":1.0,"y":0.0,"z":0.0,"yaw":0.0,"pitch":0.0,"roll":0.0})");
    // A missing quaternion is all zeros, not the identity.
    expectJsonReadsAs<Quaternion>("null", R"({"x":0.0,"y":0.0,"z":0.0,"w":0.0})");
    expectJsonReadsAs<vexa::core::DoorDesc>(
        "null", R"({"start":{"x":0.0,"y":0.0},"end":{"x":0.0,"y":0.0},"type":0})");
    expectJsonRejected<Pose, Json::LogicError>(R"({"yaw":"north"})", "not convertible to double");
}

TEST(GeometryJsonTest, PathPointsAreRoundedToHundredthsWithoutZ) {
    // Halves go up, towards positive infinity.
    expectJsonForm(std::vector<Location>{Location(1.234, 2.5678, 9), Location(-1.237, -0.125, 0)},
                   "[[1.23,2.57],[-1.24,-0.12]]");
    expectJsonForm(std::vector<Location>{}, "null");
    expectJsonReadsAs<std::vector<Location>>(R"("x")", "null");
    expectJsonReadsAs<std::vector<Location>>(R"({"a":[1,2]})", "null");

    // Short elements and null read their missing coordinates as 0; extra entries are ignored.
    EXPECT_EQ(Serializer<std::vector<Location>>::deserialize(jsonOf("[[4],null,[1,2,3]]")),
              (std::vector<Location>{Location(4, 0, 0), Location(0, 0, 0), Location(1, 2, 0)}));
}

TEST(GeometryJsonTest, RectangleReadersAcceptTheCornerForm) {
    const char* corners = R"({"min_x":1,"min_y":2,"max_x":4,"max_y":6})";
    expectJsonReadsAs<FloatRectangle>(corners, R"({"x":1.0,"y":2.0,"width":3.0,"height":4.0})");
    expectJsonReadsAs<IntRectangle>(corners, R"({"x":1,"y":2,"width":3,"height":4})");
    // An "x" that carries nothing still selects the corner form ...
    expectJsonReadsAs<FloatRectangle>(R"({"x":[],"min_x":1,"min_y":2,"max_x":4,"max_y":6})",
                                      R"({"x":1.0,"y":2.0,"width":3.0,"height":4.0})");
    // ... while a present "x", even 0, selects the origin-and-size form.
    expectJsonReadsAs<FloatRectangle>(R"({"x":0,"min_x":5})",
                                      R"({"x":0.0,"y":0.0,"width":0.0,"height":0.0})");
    // Corners from the ends of the range wrap in 32 bits instead of overflowing.
    expectJsonReadsAs<IntRectangle>(R"({"min_x":-2147483648,"max_x":2147483647})",
                                    R"({"x":-2147483648,"y":0,"width":-1,"height":0})");
}

TEST(GeometryJsonTest, OrientedRectangleReadsNestedAndFlatFormsAlike) {
    const char* flat = R"({"sx":1.0,"sy":2.0,"ex":3.0,"ey":4.0,"halfwidth":0.5})";
    const char* nested = R"({"start":{"x":1,"y":2},"end":{"x":3,"y":4},"half_width":0.5})";
    expectJsonReadsAs<OrientedRectangle>(nested, flat);
    // Only "start" present: the flat members count.
    expectJsonReadsAs<OrientedRectangle>(
        R"({"start":{"x":9,"y":9},"sx":1,"sy":2,"ex":3,"ey":4,"halfwidth":0.5})", flat);

    // The bounds are the caller's to recompute.
    EXPECT_EQ(Serializer<OrientedRectangle>::deserialize(jsonOf(nested)).width(), 0.0f);
}

TEST(GeometryJsonTest, LinesArePackedRecords) {
    // 20 bytes: start x -0.0, start y the smallest denormal, end x 1e30, end y -0.1 as floats,
    // then id -1 (ff ff ff ff); read back bit for bit.
    const Line line(Point(-0.0f, std::numeric_limits<float>::denorm_min()), Point(1e30f, -0.1f),
                    -1);
    expectJsonForm(line, R"("UkxFgX8UAAAAgQMAgAGBAwDK8klxzczMvYEE/w==")");

    // The list writes a bare string of 60 bytes but reads the enclosing object's "lines".
    const std::vector<Line> lines = {Line(Point(0, 0), Point(1, 1), 1),
                                     Line(Point(2, 3), Point(4, 5), -7),
                                     Line(Point(-1.5f, 0.25f), Point(9, 9), 3)};
    const char* packed =
        R"("UkxFgX88AAAAgQoAgD8AAIA/AYEGAEAAAEBAAACAQAAAoED5gQP/AADAvwAAgD4AABBBAAAQQQOBAwA=")";
    EXPECT_TRUE(writesJson(lines, packed));
    expectJsonReadsAs<std::vector<Line>>(std::string(R"({"lines":)") + packed + "}", packed);
    EXPECT_TRUE(writesJson(std::vector<Line>{}, R"("")"));
    expectJsonReadsAs<std::vector<Line>>(R"({"lines":""})", R"("")");
}

TEST(GeometryJsonTest, LineReadersRefuseWrongLengths) {
    for (const std::string& text :
         {zero_bytes_text(19), zero_bytes_text(21), std::string(R"("")"), std::string("null")}) {
        expectJsonRejected<Line, std::invalid_argument>(text, "value");
    }
    expectJsonRejected<std::vector<Line>, std::invalid_argument>(
        R"({"lines":)" + zero_bytes_text(41) + "}", "value");
    expectJsonRejected<std::vector<Line>, std::invalid_argument>("{}", "value");
    // The writer's bare string is not what the reader takes.
    expectJsonRejected<std::vector<Line>, Json::LogicError>(zero_bytes_text(20));
}

}  // namespace
}  // namespace vexa::test
