// The REST forms: each row a value and its exact JSON text, read back to the same text; then the
// readers' lenient and refused inputs.
#include "vexa/robot_platforms/detail/https/velmaris_httpbody_serialization.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "core/line.h"
#include "core/location.h"
#include "features/impact_sensor/impact_sensor_info.h"
#include "features/motion_planner/path.h"
#include "support/json_values.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/objects/scheduled_task.h"
#include "vexa/robot_platforms/detail/objects/velmaris_tvq_version_info.h"

namespace vexa::robot_platforms::detail {
namespace {

using features::impact_sensor::ImpactSensorValue;
using objects::ScheduledTask;
// Keys are ints but the written object keys are text, so they come out in text order: the keys 3
// and 10 write as "10" before "3".
typedef std::map<int, ImpactSensorValue> Readings;

using vexa::test::parse_json;

// Serializes through Serializer<T> and renders compact JSON, so most expectations below compare
// exact text, including key order and the ".0" on whole reals.
template <class T>
std::string rest_text(const T& value) {
    return system::util::to_compact_json_text(Serializer<T>::serialize(value));
}

// Writing gives the text, and reading the text writes it again.
template <class T>
void expect_rest_form(const T& value, const std::string& text) {
    EXPECT_EQ(rest_text(value), text);
    // Reading the expected text and writing it again must give that same text, so anything the
    // reader drops or alters shows up here as a mismatch.
    EXPECT_EQ(rest_text(Serializer<T>::deserialize(parse_json(text))), text);
}

// Reads any JSON input as T and returns what that value writes, so a lenient read is checked by
// the text it settles on.
template <class T>
std::string rest_read_as(const std::string& input) {
    return rest_text(Serializer<T>::deserialize(parse_json(input)));
}

ScheduledTask rest_task() {
    // Value-initialized, so fields not set below start at zero.
    ScheduledTask task{};
    task.id = 4;
    task.startYear = 2021;
    task.startMonth = 3;
    task.startDay = 4;
    task.startHour = 5;
    // There is no seconds field, so the start written below ends in ":00Z".
    task.startMinute = 6;
    task.maxWorkMinute = 90;
    task.enabled = true;
    task.repeat = 127;
    task.task = "sweep";
    return task;
}

// The task from rest_task(), with keys in alphabetical order and the five start fields joined into
// the one startDate 2021-03-04T05:06:00Z.
const char kRestTaskText[] =
    "{\"enabled\":true,\"id\":4,\"maxWorkMinute\":90,\"repeat\":127,"
    "\"startDate\":\"2021-03-04T05:06:00Z\",\"task\":\"sweep\"}";

TEST(VelmarisHttpbodySerializationTest, FormsRoundTrip) {
    // Points given as integers are written as reals: 1 becomes 1.0.
    const core::Line line(core::Point(1, 2), core::Point(3, 4), 7);
    const std::string lineText =
        "{\"endp\":{\"x\":3.0,\"y\":4.0},\"id\":7,\"startp\":{\"x\":1.0,\"y\":2.0}}";
    expect_rest_form(line, lineText);
    expect_rest_form(std::vector<core::Line>{line, line}, "[" + lineText + "," + lineText + "]");
    // An empty list writes "[]", unlike an empty map, which writes null.
    expect_rest_form(std::vector<core::Line>(), "[]");
    expect_rest_form(core::Point(0.5f, -1), "{\"x\":0.5,\"y\":-1.0}");

    ImpactSensorValue reading;
    reading.value() = 0.5f;
    // A reading travels as its value alone, a bare number.
    expect_rest_form(reading, "0.5");
    expect_rest_form(Readings{{3, reading}, {10, reading}}, "{\"10\":0.5,\"3\":0.5}");
    // An empty map writes null, and null reads back as an empty map, so the round trip holds.
    expect_rest_form(Readings(), "null");

    objects::VelmarisTvqVersionInfo version;
    version.tvqVersion = "2.4.1";
    // The version travels as its tvqVersion string alone.
    expect_rest_form(version, "\"2.4.1\"");

    // Only x and y of each location are written, so the z of 3 is lost; the text still round-trips
    // because it never holds z.
    expect_rest_form(
        features::motion_planner::Path(std::vector<core::Location>{core::Location(1, 2, 3)}),
        "{\"path_points\":[[1.0,2.0]]}");

    expect_rest_form(rest_task(), kRestTaskText);
    expect_rest_form(std::vector<ScheduledTask>{rest_task()},
                     std::string("[") + kRestTaskText + "]");
}

// The time of a reading and the timestamp of a version do not travel: they read as 0.
TEST(VelmarisHttpbodySerializationTest, BareValuesDropWhatDoesNotTravel) {
    ImpactSensorValue reading;
    reading.time() = 9;
    reading.value() = 2;
    // The time 9 is not written; the value 2 is written as the real 2.0.
    EXPECT_EQ(rest_text(reading), "2.0");
    EXPECT_EQ(Serializer<ImpactSensorValue>::deserialize(parse_json("2")).time(), 0u);
    objects::VelmarisTvqVersionInfo version;
    version.timestamp = 77;
    EXPECT_EQ(
        Serializer<objects::VelmarisTvqVersionInfo>::deserialize(parse_json("\"v\"")).timestamp,
        0u);
    // A number read as a version becomes its text, so 5 writes as "5"; null gives the empty
    // string.
    EXPECT_EQ(rest_read_as<objects::VelmarisTvqVersionInfo>("5"), "\"5\"");
    EXPECT_EQ(rest_read_as<objects::VelmarisTvqVersionInfo>("null"), "\"\"");
}

TEST(VelmarisHttpbodySerializationTest, ReadersTakeWhatTheyCanAndRefuseTheRest) {
    // Each of these non-array inputs, an empty object among them, reads as an empty list instead
    // of throwing.
    for (const char* empty : {"null", "5", "\"x\"", "true", "{}"}) {
        EXPECT_EQ(rest_read_as<std::vector<core::Line>>(empty), "[]") << empty;
        EXPECT_EQ(rest_read_as<std::vector<ScheduledTask>>(empty), "[]") << empty;
    }
    // null read as a line gives zero points and id 0.
    EXPECT_EQ(rest_read_as<core::Line>("null"),
              "{\"endp\":{\"x\":0.0,\"y\":0.0},\"id\":0,\"startp\":{\"x\":0.0,\"y\":0.0}}");
    // The key "x" is no number and is skipped; 3 and 10 are kept, and their integer values are
    // written as reals.
    EXPECT_EQ(rest_read_as<Readings>("{\"3\":1,\"x\":2,\"10\":3}"), "{\"10\":3.0,\"3\":1.0}");
    // Input that is not an object reads as an empty map, which writes null.
    EXPECT_EQ(rest_read_as<Readings>("[1,2]"), "null");
    EXPECT_EQ(rest_read_as<Readings>("4"), "null");

    // A non-empty object as a list, an id given as text and a point given as an array all throw,
    // unlike the empty inputs above.
    const char* const refused[] = {"{\"a\":1}", "[{\"id\":\"7\"}]", "[{\"startp\":[1]}]"};
    for (const char* input : refused) {
        EXPECT_THROW(Serializer<std::vector<core::Line>>::deserialize(parse_json(input)),
                     std::exception)
            << input;
    }
    // A reading must be a bare number; the object form with time and value is refused.
    EXPECT_THROW(Serializer<ImpactSensorValue>::deserialize(parse_json("{\"time\":1,\"value\":2}")),
                 std::exception);
    // An empty object is refused as a version, while null and a number read leniently above.
    EXPECT_THROW(Serializer<objects::VelmarisTvqVersionInfo>::deserialize(parse_json("{}")),
                 std::exception);
    EXPECT_THROW(Serializer<ScheduledTask>::deserialize(parse_json("{\"enabled\":\"yes\"}")),
                 std::exception);
    EXPECT_THROW(Serializer<ScheduledTask>::deserialize(parse_json("[1]")), std::exception);
}

// The start is written with zero seconds and read by its date-and-time layout; a text of any
// other layout reads as zero date and time.
TEST(VelmarisHttpbodySerializationTest, TaskStartDates) {
    // Each row pairs a stored startDate with the text the task writes after reading it: seconds
    // are read and dropped, text after the Z is ignored, and a space in place of the T already
    // counts as another layout.
    const struct {
        const char* startDate;
        const char* written;
    } rows[] = {
        {"2021-03-04T05:06:07Z", "2021-03-04T05:06:00Z"},
        {"2021-03-04T05:06:07Zand more", "2021-03-04T05:06:00Z"},
        {"2021-03-04 05:06:07", "0000-00-00T00:00:00Z"},
        {"", "0000-00-00T00:00:00Z"},
        {"tomorrow", "0000-00-00T00:00:00Z"},
    };
    for (const auto& row : rows) {
        // Only startDate is set, so the other fields read as their defaults.
        Json::Value task(Json::objectValue);
        task["startDate"] = row.startDate;
        const ScheduledTask read = Serializer<ScheduledTask>::deserialize(task);
        EXPECT_EQ(Serializer<ScheduledTask>::serialize(read)["startDate"].asString(), row.written)
            << row.startDate;
    }
    // An empty object reads as an all-default task whose start writes as zeros.
    EXPECT_EQ(rest_read_as<ScheduledTask>("{}"),
              "{\"enabled\":false,\"id\":0,\"maxWorkMinute\":0,\"repeat\":0,"
              "\"startDate\":\"0000-00-00T00:00:00Z\",\"task\":\"\"}");
    ScheduledTask early{};
    early.startYear = 7;
    early.startMonth = 12;
    // Writing checks no ranges: year 7 is padded to four digits and the unset day 0 writes as 00.
    EXPECT_EQ(Serializer<ScheduledTask>::serialize(early)["startDate"].asString(),
              "0007-12-00T00:00:00Z");
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
