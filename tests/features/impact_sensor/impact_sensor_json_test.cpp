/*
 * Checks the JSON form of impact sensor data. Sensor info writes a numeric "kind", derived from
 * its core sensor type, beside the sensor-type name, and the reader falls back in order when those
 * members are missing. Maps of sensor values are keyed by sensor id, and internal event messages
 * pass their args through as raw JSON.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "features/impact_sensor/impact_sensor_info_json.h"
#include "features/internal_event_message_json.h"
#include "support/json_form.h"

namespace vexa::features::impact_sensor {
namespace {

using vexa::test::expectJsonForm;
using vexa::test::expectJsonReadsAs;
using SensorValues = std::map<int, ImpactSensorValue>;

const std::string kPose = R"({"x":0.25,"y":0.0,"z":0.0,"yaw":1.5,"pitch":0.0,"roll":0.0})";

// Builds the expected info text; type, kind and coreSensorType vary while the other members stay
// fixed.
std::string info_text(int type, int kind, const std::string& sensorType) {
    return R"({"id":1,"pose":)" + kPose + R"(,"type":)" + std::to_string(type) + R"(,"kind":)" +
           std::to_string(kind) + R"(,"coreSensorType":")" + sensorType +
           R"(","refreshFreq":10.0})";
}

TEST(ImpactSensorJsonTest, InfoCarriesTheOldKindBesideTheSensorType) {
    ImpactSensorInfo info;
    info.id() = 1;
    info.pose() = core::Pose(core::Location(0.25, 0, 0), core::Rotation(1.5, 0, 0));
    info.type() = 3;
    info.coreSensorType() = core::SensorTypeCliff;
    info.refreshFreq() = 10;
    expectJsonForm(info, info_text(3, 1, "cliff"));
    info.coreSensorType() = core::SensorTypeDepthCamera;
    // A sensor type with no numeric kind, such as a depth camera, writes kind -1.
    expectJsonForm(info, info_text(3, -1, "depth_camera"));
}

TEST(ImpactSensorJsonTest, KindFallbacks) {
    const std::string head = R"({"id":1,"pose":)" + kPose;
    const std::string tail = R"(,"refreshFreq":10.0})";
    struct Row {
        std::string members;
        std::string readsAs;
    };
    // The rows show the precedence coreSensorType over kind over type. With only a type present, 3
    // reads as sonar (kind 2) and 0 as bumper (kind 0).
    const Row rows[] = {
        {R"(,"type":3)", info_text(3, 2, "sonar")},
        {R"(,"type":0)", info_text(0, 0, "bumper")},
        {R"(,"type":0,"kind":1)", info_text(0, 1, "cliff")},
        {R"(,"type":0,"kind":1,"coreSensorType":"wall_sensor")", info_text(0, 3, "wall_sensor")},
    };
    for (const Row& row : rows) {
        expectJsonReadsAs<ImpactSensorInfo>(head + row.members + tail, row.readsAs);
    }
}

TEST(ImpactSensorJsonTest, ValuesAreKeyedBySensorIdAndOddNamesAreSkipped) {
    ImpactSensorValue near;
    near.time() = 100;
    near.value() = 0.5f;
    ImpactSensorValue far;
    far.time() = 200;
    far.value() = 2;
    // Sensor ids become decimal member names.
    const std::string text = R"({"3":{"time":100,"value":0.5},"12":{"time":200,"value":2.0}})";
    expectJsonForm(SensorValues{{3, near}, {12, far}}, text);
    expectJsonReadsAs<SensorValues>(
        R"({"3":{"time":100,"value":0.5},"x":{"time":1},"12":{"time":200,"value":2.0}})", text);
    // An empty map is written as null, and a non-object input such as an array reads as an empty
    // map.
    expectJsonForm(SensorValues{}, "null");
    expectJsonReadsAs<SensorValues>("[1,2]", "null");
}

TEST(ImpactSensorJsonTest, InternalEventArgumentsTravelVerbatim) {
    InternalEventMessage message;
    message.internal_event() = 4;
    message.args()["reason"] = "door";
    message.args()["tries"][0] = 1;
    expectJsonForm(message, R"({"internal_event":4,"args":{"reason":"door","tries":[1]}})");
    expectJsonForm(InternalEventMessage(), R"({"internal_event":0,"args":null})");
}

}  // namespace
}  // namespace vexa::features::impact_sensor
