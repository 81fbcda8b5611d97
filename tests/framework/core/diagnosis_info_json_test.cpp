/*
 * Checks the JSON forms of the diagnosis records with expectJsonForm, using a shared pose where a
 * record has one. It also checks that map discrepancy areas can be read in the corner form, and
 * how a scan member that is not an array is handled.
 */
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "core/diagnosis_info_json.h"
#include "support/json_form.h"
#include "support/json_values.h"

namespace vexa::system::serialization::json {
namespace {

using namespace vexa::core;
using vexa::test::expectJsonForm;
using vexa::test::parse_json;

// The written form of kPose. The two must stay in step, because every record that holds kPose is
// expected to write exactly this text.
const char* const kPoseText = R"({"x":1.0,"y":2.0,"z":0.0,"yaw":0.5,"pitch":0.0,"roll":0.0})";
const Pose kPose(Location(1, 2, 0), Rotation(0.5, 0, 0));

// Wraps the given members in an object and adds the shared pose member after them.
std::string with_pose(const std::string& members) {
    return "{" + members + R"(,"pose":)" + kPoseText + "}";
}

TEST(DiagnosisInfoJsonTest, ScansAndSensorsTravelAsKeyedRecords) {
    DiagnosisInfoLidarScan lidar;
    lidar.scan = {{1.5f, -0.5f}, {2.0f, 0.25f}};
    lidar.pose = kPose;
    // Each scan point becomes a record with dist and angle, in the same order as the vector.
    expectJsonForm(lidar, with_pose(R"("scan":[{"dist":1.5,"angle":-0.5},
                                                {"dist":2.0,"angle":0.25}])"));

    DiagnosisInfoLidarScan empty;
    empty.pose = kPose;
    // An empty scan is written as an empty array, not null.
    expectJsonForm(empty, with_pose(R"("scan":[])"));

    DiagnosisInfoDepthCameraScan depth;
    depth.scan = {{1.0f, 0.5f, 0.25f, 0.125f}};
    depth.pose = kPose;
    expectJsonForm(depth, with_pose(R"("scan":[{"dist":1.0,"angle":0.5,"height":0.25,
                                                 "safe_distance":0.125}])"));

    DiagnosisInfoSensor sensor;
    // 3000000000 is above the int32 limit, so this checks that sensor_id is written as an unsigned
    // number without wrapping to a negative one.
    sensor.sensor_id = 3000000000u;
    sensor.sensor_type = "sonar";
    sensor.pose = kPose;
    sensor.dist = 0.75f;
    sensor.valid = true;
    expectJsonForm(sensor, with_pose(R"("sensor_id":3000000000,"sensor_type":"sonar",
                                       "dist":0.75,"valid":true)"));

    DiagnosisInfoInternalSystemEvent event;
    // An enum value cast from 12 is written as the plain integer.
    event.internalSystemEvent = static_cast<InternalSystemEvent>(12);
    expectJsonForm(event, R"({"internalSystemEvent":12})");
}

TEST(DiagnosisInfoJsonTest, MapDiscrepancyAreasReadInEitherRectangleForm) {
    DiagnosisInfoMapDiscrepancy discrepancy;
    discrepancy.indexes = {Eigen::Vector2i(3, -4)};
    discrepancy.areas = {detail::_Rectangle<Eigen::Vector2f>(0.5f, 1.0f, 2.0f, 1.5f)};
    discrepancy.task = "patrol";
    expectJsonForm(discrepancy,
                   R"({"indexes":[{"x":3,"y":-4}],"task":"patrol",
                      "areas":[{"x":0.5,"y":1.0,"width":2.0,"height":1.5}]})");
    // A default discrepancy writes empty arrays and an empty task string rather than leaving
    // members out.
    expectJsonForm(DiagnosisInfoMapDiscrepancy(), R"({"indexes":[],"areas":[],"task":""})");

    // The corner form gives width as max_x minus min_x and height as max_y minus min_y. Here 2 - 0
    // = 2 and 1 - 0 = 1, with the origin at the minimum corner.
    const DiagnosisInfoMapDiscrepancy corners =
        Serializer<DiagnosisInfoMapDiscrepancy>::deserialize(
            parse_json(R"({"areas":[{"min_x":0,"min_y":0,"max_x":2,"max_y":1}]})"));
    ASSERT_EQ(corners.areas.size(), 1u);
    EXPECT_EQ(corners.areas[0].x(), 0.0f);
    EXPECT_EQ(corners.areas[0].y(), 0.0f);
    EXPECT_EQ(corners.areas[0].width(), 2.0f);
    EXPECT_EQ(corners.areas[0].height(), 1.0f);
    // A missing indexes member reads as an empty list.
    EXPECT_TRUE(corners.indexes.empty());
}

TEST(DiagnosisInfoJsonTest, ListMembersThatAreNotArrays) {
    // Only an object that has members under "scan" throws Json::LogicError. An empty object, a
    // number, null or a missing scan all give an empty scan.
    const struct {
        const char* text;
        bool throws;
    } cases[] = {
        {R"({"scan":{"a":1}})", true}, {R"({"scan":{}})", false}, {R"({"scan":5})", false},
        {R"({"scan":null})", false},   {R"({})", false},
    };
    for (const auto& c : cases) {
        if (c.throws) {
            EXPECT_THROW(Serializer<DiagnosisInfoLidarScan>::deserialize(parse_json(c.text)),
                         Json::LogicError)
                << c.text;
        } else {
            EXPECT_TRUE(
                Serializer<DiagnosisInfoLidarScan>::deserialize(parse_json(c.text)).scan.empty())
                << c.text;
        }
    }
}

}  // namespace
}  // namespace vexa::system::serialization::json
