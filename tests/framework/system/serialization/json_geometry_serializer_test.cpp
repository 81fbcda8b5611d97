/*
 * Tests the JSON serializers for geometry: poses, locations, points, quaternions, rectangles,
 * oriented rectangles, lines, and home and door descriptions. Record readers accept null and an
 * empty object and reject a number with Json::LogicError. Location lists are arrays of rounded
 * pairs, and lines travel as fixed-size binary records inside the byte-vector string form. The
 * helpers build objects from key-value lists and compare floats by bit pattern, so negative zero
 * and denormals are checked exactly.
 */
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "system/serialization/json_geometry_serializer.h"
#include "system/serialization/json_scalar_serializer.h"

namespace vexa::system::serialization::json {
namespace {

using vexa::core::Line;
using vexa::core::Location;
using vexa::core::Point;
using vexa::core::Pose;
using vexa::core::Quaternion;
using FloatRectangle = vexa::core::detail::_Rectangle<Eigen::Vector2f>;
using IntRectangle = vexa::core::detail::_Rectangle<Eigen::Vector2i>;
using OrientedRectangle = vexa::core::detail::_OrientedRectangle<Eigen::Vector2f>;
using ByteVector = std::vector<std::uint8_t>;

// Builds an object member by member in list order, so a repeated key keeps its last value.
Json::Value parseObject(std::initializer_list<std::pair<const char*, Json::Value>> members) {
    Json::Value result(Json::objectValue);
    for (const auto& [key, value] : members) {
        result[key] = value;
    }
    return result;
}

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Compares by bits rather than by value, so a round trip that loses a zero's sign or a denormal
// fails.
void expectSameLine(const Line& actual, const Line& expected) {
    EXPECT_EQ(bitsOf(actual.startP().x()), bitsOf(expected.startP().x()));
    EXPECT_EQ(bitsOf(actual.startP().y()), bitsOf(expected.startP().y()));
    EXPECT_EQ(bitsOf(actual.endP().x()), bitsOf(expected.endP().x()));
    EXPECT_EQ(bitsOf(actual.endP().y()), bitsOf(expected.endP().y()));
    EXPECT_EQ(actual.id(), expected.id());
}

TEST(JsonGeometryTest, PoseIsOneFlatObjectAndRoundTrips) {
    const Pose pose(Location(1.5, -2.25, 3e-9), vexa::core::Rotation(0.1, -0.2, 3.0));
    const Json::Value json = Serializer<Pose>::serialize(pose);
    // getMemberNames lists keys in sorted order, and the six keys show location and rotation
    // written side by side rather than as nested objects.
    EXPECT_EQ(json.getMemberNames(),
              (std::vector<std::string>{"pitch", "roll", "x", "y", "yaw", "z"}));
    EXPECT_EQ(Serializer<Pose>::deserialize(json), pose);
    // With only x given, every other field reads as 0.
    EXPECT_EQ(Serializer<Pose>::deserialize(parseObject({{"x", 1}})),
              Pose(Location(1, 0, 0), vexa::core::Rotation(0, 0, 0)));
}

TEST(JsonGeometryTest, SmallRecordsRoundTrip) {
    const Location location(1.25, -7, 1e300);
    EXPECT_EQ(Serializer<Location>::deserialize(Serializer<Location>::serialize(location)),
              location);

    const Point point =
        Serializer<Point>::deserialize(Serializer<Point>::serialize(Point(0.1f, -3)));
    // Exact equality with 0.1f means the float comes back bit for bit, not just close.
    EXPECT_EQ(point.x(), 0.1f);
    EXPECT_EQ(point.y(), -3.0f);

    const Quaternion q = Serializer<Quaternion>::deserialize(
        Serializer<Quaternion>::serialize(Quaternion(1, 2, 3, 4)));
    EXPECT_EQ(Eigen::Vector4d(q.x(), q.y(), q.z(), q.w()), Eigen::Vector4d(1, 2, 3, 4));
    // An absent quaternion is all zeros, not the identity.
    EXPECT_EQ(Serializer<Quaternion>::deserialize(Json::Value()).w(), 0.0);
}

TEST(JsonGeometryTest, RecordReadersTakeNullAsZeroAndRejectNumbers) {
    // Wrapping each reader lets one loop feed the same inputs to all seven types.
    const std::vector<std::pair<const char*, std::function<void(const Json::Value&)>>> readers = {
        {"Location", [](const Json::Value& v) { Serializer<Location>::deserialize(v); }},
        {"Point", [](const Json::Value& v) { Serializer<Point>::deserialize(v); }},
        {"Quaternion", [](const Json::Value& v) { Serializer<Quaternion>::deserialize(v); }},
        {"Pose", [](const Json::Value& v) { Serializer<Pose>::deserialize(v); }},
        {"FloatRectangle",
         [](const Json::Value& v) { Serializer<FloatRectangle>::deserialize(v); }},
        {"IntRectangle", [](const Json::Value& v) { Serializer<IntRectangle>::deserialize(v); }},
        {"OrientedRectangle",
         [](const Json::Value& v) { Serializer<OrientedRectangle>::deserialize(v); }},
    };
    for (const auto& [name, read] : readers) {
        EXPECT_NO_THROW(read(Json::Value())) << name;
        EXPECT_NO_THROW(read(Json::Value(Json::objectValue))) << name;
        // A number must raise Json::LogicError naming objectValue or nullValue; a normal return
        // reports the type by name.
        try {
            read(Json::Value(5));
            ADD_FAILURE() << name << " accepted a number";
        } catch (const Json::LogicError& error) {
            EXPECT_NE(std::string(error.what()).find("requires objectValue or nullValue"),
                      std::string::npos)
                << name << ": " << error.what();
        }
    }
    EXPECT_EQ(Serializer<Pose>::deserialize(Json::Value()), Pose());
    // A yaw that is a string throws rather than reading as 0.
    EXPECT_THROW(Serializer<Pose>::deserialize(parseObject({{"yaw", "north"}})), Json::LogicError);
}

TEST(JsonGeometryTest, LocationListRoundsToHundredthsAndDropsZ) {
    const std::vector<Location> path = {Location(1.234, 2.5678, 9), Location(-1.237, -0.125, 0)};
    const Json::Value json = Serializer<std::vector<Location>>::serialize(path);
    ASSERT_EQ(json.size(), 2u);
    // Each location becomes [x, y] rounded to hundredths: 2.5678 gives 2.57, -1.237 gives -1.24
    // and -0.125 gives -0.12. Exact equality means the stored double is the same as the literal.
    EXPECT_EQ(json[0][0].asDouble(), 1.23);
    EXPECT_EQ(json[0][1].asDouble(), 2.57);
    EXPECT_EQ(json[1][0].asDouble(), -1.24);
    EXPECT_EQ(json[1][1].asDouble(), -0.12);
    EXPECT_EQ(json[0].size(), 2u);

    const std::vector<Location> read = Serializer<std::vector<Location>>::deserialize(json);
    // z is not written, so every read location has z = 0.
    EXPECT_EQ(read, (std::vector<Location>{Location(1.23, 2.57, 0), Location(-1.24, -0.12, 0)}));
}

TEST(JsonGeometryTest, LocationListEmptyAndOddShapes) {
    // An empty list is written as null rather than as an empty array.
    EXPECT_TRUE(Serializer<std::vector<Location>>::serialize({}).isNull());
    EXPECT_TRUE(Serializer<std::vector<Location>>::deserialize(Json::Value()).empty());
    // A non-array value reads as an empty list.
    EXPECT_TRUE(Serializer<std::vector<Location>>::deserialize(Json::Value("x")).empty());

    Json::Value odd(Json::arrayValue);
    Json::Value single(Json::arrayValue);
    single.append(4.0);
    odd.append(single);
    odd.append(Json::Value());
    Json::Value extra(Json::arrayValue);
    for (double entry : {1.0, 2.0, 3.0}) {
        extra.append(entry);
    }
    odd.append(extra);
    // Each entry is padded or cut to two numbers: [4] gives (4, 0), null gives (0, 0) and [1, 2,
    // 3] drops the 3.
    EXPECT_EQ(Serializer<std::vector<Location>>::deserialize(odd),
              (std::vector<Location>{Location(4, 0, 0), Location(0, 0, 0), Location(1, 2, 0)}));
}

TEST(JsonGeometryTest, RectangleReadersAcceptBothForms) {
    const Json::Value corners =
        parseObject({{"min_x", 1}, {"min_y", 2}, {"max_x", 4}, {"max_y", 6}});
    // In the corner form width is max_x - min_x = 4 - 1 = 3 and height is 6 - 2 = 4, for float and
    // int rectangles alike.
    const FloatRectangle fromCorners = Serializer<FloatRectangle>::deserialize(corners);
    EXPECT_EQ(Eigen::Vector4f(fromCorners.x(), fromCorners.y(), fromCorners.width(),
                              fromCorners.height()),
              Eigen::Vector4f(1, 2, 3, 4));
    const IntRectangle intCorners = Serializer<IntRectangle>::deserialize(corners);
    EXPECT_EQ(
        Eigen::Vector4i(intCorners.x(), intCorners.y(), intCorners.width(), intCorners.height()),
        Eigen::Vector4i(1, 2, 3, 4));

    Json::Value emptyX = corners;
    emptyX["x"] = Json::Value(Json::arrayValue);
    // An x holding an empty array does not switch forms, so the corners still give width 3.
    EXPECT_EQ(Serializer<FloatRectangle>::deserialize(emptyX).width(), 3.0f);

    // A present "x", even 0, selects the origin-and-size form.
    const FloatRectangle zeroX =
        Serializer<FloatRectangle>::deserialize(parseObject({{"x", 0}, {"min_x", 5}}));
    // min_x is ignored, and the missing y, width and height read as 0.
    EXPECT_EQ(Eigen::Vector4f(zeroX.x(), zeroX.y(), zeroX.width(), zeroX.height()),
              Eigen::Vector4f::Zero());
}

TEST(JsonGeometryTest, RectanglesRoundTrip) {
    const FloatRectangle f = Serializer<FloatRectangle>::deserialize(
        Serializer<FloatRectangle>::serialize(FloatRectangle(0.1f, -2, 3.5f, 4)));
    EXPECT_EQ(Eigen::Vector4f(f.x(), f.y(), f.width(), f.height()),
              Eigen::Vector4f(0.1f, -2, 3.5f, 4));
    const Json::Value intJson = Serializer<IntRectangle>::serialize(IntRectangle(-1, 2, 30, 40));
    // An int rectangle writes its width as a JSON integer, not a real.
    EXPECT_TRUE(intJson["width"].isInt());
    const IntRectangle i = Serializer<IntRectangle>::deserialize(intJson);
    EXPECT_EQ(Eigen::Vector4i(i.x(), i.y(), i.width(), i.height()), Eigen::Vector4i(-1, 2, 30, 40));

    // Corners from the ends of the range wrap in 32 bits instead of overflowing.
    const IntRectangle wide = Serializer<IntRectangle>::deserialize(parseObject(
        {{"min_x", std::numeric_limits<int>::min()}, {"max_x", std::numeric_limits<int>::max()}}));
    // max_x - min_x is 2^32 - 1, which wraps to -1 in 32 bits.
    EXPECT_EQ(wide.width(), -1);
}

TEST(JsonGeometryTest, OrientedRectangleReadsNestedAndFlatFormsAlike) {
    const Json::Value nested = parseObject({{"start", parseObject({{"x", 1}, {"y", 2}})},
                                            {"end", parseObject({{"x", 3}, {"y", 4}})},
                                            {"half_width", 0.5}});
    const Json::Value flat =
        parseObject({{"sx", 1.0}, {"sy", 2.0}, {"ex", 3.0}, {"ey", 4.0}, {"halfwidth", 0.5}});
    // Nested start and end objects with half_width, and flat sx, sy, ex, ey with halfwidth, must
    // give the same rectangle.
    for (const Json::Value& json : {nested, flat}) {
        const OrientedRectangle r = Serializer<OrientedRectangle>::deserialize(json);
        EXPECT_EQ(r.start(), Eigen::Vector2f(1, 2));
        EXPECT_EQ(r.end(), Eigen::Vector2f(3, 4));
        EXPECT_EQ(r.halfWidth(), 0.5f);
        // The bounds are the caller's to recompute.
        EXPECT_EQ(r.width(), 0.0f);
    }

    Json::Value startOnly = flat;
    startOnly["start"] = parseObject({{"x", 9}, {"y", 9}});
    // With the flat keys present, a nested start is ignored, so the start stays (1, 2), not (9,
    // 9).
    EXPECT_EQ(Serializer<OrientedRectangle>::deserialize(startOnly).start(), Eigen::Vector2f(1, 2));

    const OrientedRectangle source(Eigen::Vector2f(1, 2), Eigen::Vector2f(3, 4), 0.5f);
    // The writer emits the flat form with exactly these members, so no bounds are written.
    EXPECT_EQ(Serializer<OrientedRectangle>::serialize(source), flat);
}

TEST(JsonGeometryTest, LineRecordRoundTripsBitForBit) {
    // -0.0f, the smallest denormal and -0.1f pass only if the record keeps every bit, and id -1
    // checks the id's sign.
    const Line line(Point(-0.0f, std::numeric_limits<float>::denorm_min()), Point(1e30f, -0.1f),
                    -1);
    const Json::Value json = Serializer<Line>::serialize(line);
    ASSERT_TRUE(json.isString());
    expectSameLine(Serializer<Line>::deserialize(json), line);

    // Read as a byte vector, the string is the raw record: 20 bytes, the last four being the id -1
    // as 32-bit all-ones.
    const ByteVector record = Serializer<ByteVector>::deserialize(json);
    EXPECT_EQ(record.size(), 20u);
    EXPECT_EQ((ByteVector(record.end() - 4, record.end())), (ByteVector{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(JsonGeometryTest, LineReaderWantsExactlyOneRecord) {
    // 19 and 21 bytes are one short of and one over a 20-byte record, and the empty and null
    // values hold none.
    for (const Json::Value& json :
         {Serializer<ByteVector>::serialize(ByteVector(19)),
          Serializer<ByteVector>::serialize(ByteVector(21)), Json::Value(""), Json::Value()}) {
        EXPECT_THROW(Serializer<Line>::deserialize(json), std::invalid_argument);
    }
}

TEST(JsonGeometryTest, LineListIsReadFromTheLinesMember) {
    const std::vector<Line> lines = {Line(Point(0, 0), Point(1, 1), 1),
                                     Line(Point(2, 3), Point(4, 5), -7),
                                     Line(Point(-1.5f, 0.25f), Point(9, 9), 3)};
    const Json::Value written = Serializer<std::vector<Line>>::serialize(lines);
    // The list is one string holding three 20-byte records back to back, 60 bytes.
    EXPECT_EQ(Serializer<ByteVector>::deserialize(written).size(), 60u);

    Json::Value request;
    // The list reader takes its string from the lines member of an object.
    request["lines"] = written;
    const std::vector<Line> read = Serializer<std::vector<Line>>::deserialize(request);
    ASSERT_EQ(read.size(), 3u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        expectSameLine(read[i], lines[i]);
    }

    // An empty list is written as the empty string, and an empty lines member reads as no lines.
    EXPECT_EQ(Serializer<std::vector<Line>>::serialize({}), Json::Value(""));
    EXPECT_TRUE(Serializer<std::vector<Line>>::deserialize(parseObject({{"lines", ""}})).empty());
}

TEST(JsonGeometryTest, LineListReaderFailures) {
    // 41 bytes is not a whole number of 20-byte records.
    EXPECT_THROW(Serializer<std::vector<Line>>::deserialize(
                     parseObject({{"lines", Serializer<ByteVector>::serialize(ByteVector(41))}})),
                 std::invalid_argument);
    // An object without a lines member is refused.
    EXPECT_THROW(Serializer<std::vector<Line>>::deserialize(Json::Value(Json::objectValue)),
                 std::invalid_argument);
    // The writer's bare string is not what the reader takes.
    EXPECT_THROW(Serializer<std::vector<Line>>::deserialize(
                     Serializer<std::vector<Line>>::serialize({Line()})),
                 Json::LogicError);
}

TEST(JsonGeometryTest, HomeAndDoorDescriptionsRoundTrip) {
    vexa::core::HomeDesc home;
    home.pose = Pose(Location(1, 2, 0), vexa::core::Rotation(0.5, 0, 0));
    home.length = 0.75;
    home.name = "dock A";
    const Json::Value homeJson = Serializer<vexa::core::HomeDesc>::serialize(home);
    // The pose is nested under pose in the same flat form, so its yaw sits at pose.yaw.
    EXPECT_EQ(homeJson["pose"]["yaw"].asDouble(), 0.5);
    const vexa::core::HomeDesc readHome = Serializer<vexa::core::HomeDesc>::deserialize(homeJson);
    EXPECT_EQ(readHome.pose, home.pose);
    EXPECT_EQ(readHome.length, 0.75);
    EXPECT_EQ(readHome.name, "dock A");

    vexa::core::DoorDesc door;
    door.start = Eigen::Vector2f(1, 2);
    door.end = Eigen::Vector2f(3, 4.5f);
    door.type = -3;
    const Json::Value doorJson = Serializer<vexa::core::DoorDesc>::serialize(door);
    // Door ends are nested x, y objects.
    EXPECT_EQ(doorJson["end"]["y"].asDouble(), 4.5);
    const vexa::core::DoorDesc readDoor = Serializer<vexa::core::DoorDesc>::deserialize(doorJson);
    EXPECT_EQ(readDoor.start, door.start);
    EXPECT_EQ(readDoor.end, door.end);
    EXPECT_EQ(readDoor.type, -3);

    // An absent door reads with type 0.
    EXPECT_EQ(Serializer<vexa::core::DoorDesc>::deserialize(Json::Value()).type, 0);
}

}  // namespace
}  // namespace vexa::system::serialization::json
