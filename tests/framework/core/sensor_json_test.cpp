// JSON forms of the inertial sample, the obstacle-sensor kind and the action status.
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "core/action_status_json.h"
#include "core/imu_json.h"
#include "core/quaternion_json.h"
#include "core/sensor_type_json.h"
#include "support/json_form.h"
#include "system/serialization/eigen_json.h"

namespace vexa::test {
namespace {

using vexa::core::ActionStatus;
using vexa::core::Imu;
using vexa::core::Quaternion;
using vexa::core::SensorType;
using vexa::system::serialization::json::Serializer;

// Each listed sensor type writes as its name string. Values outside 0..5, such as -1 or 6, write
// as "unknown".
TEST(SensorTypeJsonTest, NamesAndUnknownOutsideTheList) {
    const struct {
        int value;
        const char* text;
    } rows[] = {{0, R"("bumper")"},      {1, R"("cliff")"},
                {2, R"("sonar")"},       {3, R"("depth_camera")"},
                {4, R"("wall_sensor")"}, {5, R"("magnetic_tape_detector")"},
                {-1, R"("unknown")"},    {6, R"("unknown")"}};
    for (const auto& row : rows) {
        expectJsonForm(static_cast<SensorType>(row.value), row.text);
    }
    // Names are compared exactly, and anything but a known name reads as unknown.
    for (const char* text : {R"("unknown")", R"("Bumper")", "0", "null", "{}"}) {
        // None of these inputs throws, including the wrongly cased name and the non-string values.
        EXPECT_EQ(Serializer<SensorType>::deserialize(jsonOf(text)), vexa::core::SensorTypeUnknown)
            << text;
    }
}

TEST(ActionStatusJsonTest, CarriesTheCodeIncludingUnlistedValues) {
    expectJsonForm(vexa::core::ActionStatusFinished, R"({"code":2})");
    // The code is written as the raw integer, so 42, which has no named status, still round-trips.
    expectJsonForm(static_cast<ActionStatus>(42), R"({"code":42})");
}

TEST(ImuJsonTest, WritesUnderThePeersKeys) {
    // Arguments go timestamp, availability bits, quaternion, Euler angles, then the accelerometer,
    // gyroscope and compass vectors, then their raw counterparts. This is the same order as the
    // keys below.
    const Imu imu(7, 0x5, Quaternion(0, 0, 0.6, 0.8), Eigen::Vector3f(0.5f, 0.25f, -1),
                  Eigen::Vector3f(1, 2, 3), Eigen::Vector3f(4, 5, 6), Eigen::Vector3f(7, 8, 9),
                  Eigen::Vector3f(-1, -2, -3), Eigen::Vector3f(-4, -5, -6),
                  Eigen::Vector3f(-7, -8, -9));
    // The availability bits 0x5 are written as the decimal 5.
    expectJsonForm(imu, R"({"timestamp":7,"availibilityBitMap":5,
                            "quaternion":{"x":0.0,"y":0.0,"z":0.6,"w":0.8},
                            "euler_angle":{"x":0.5,"y":0.25,"z":-1.0},
                            "acc":{"x":1.0,"y":2.0,"z":3.0},"gyro":{"x":4.0,"y":5.0,"z":6.0},
                            "compass":{"x":7.0,"y":8.0,"z":9.0},
                            "raw_acc":{"x":-1.0,"y":-2.0,"z":-3.0},
                            "raw_gyro":{"x":-4.0,"y":-5.0,"z":-6.0},
                            "raw_compass":{"x":-7.0,"y":-8.0,"z":-9.0}})");
}

TEST(ImuJsonTest, EulerAnglesComeFromTheQuaternionOnlyWhenAbsent) {
    const Quaternion halfTurn(0, 0, 1, 0);
    Json::Value json;
    json["quaternion"] = Serializer<Quaternion>::serialize(halfTurn);
    // With only a quaternion present, the reader fills the Euler angles from convertToEulerAngle.
    EXPECT_EQ(Serializer<Imu>::deserialize(json).eulerAngle(), halfTurn.convertToEulerAngle());

    json["euler_angle"] = Serializer<Eigen::Vector3f>::serialize(Eigen::Vector3f(1, 2, 3));
    // Once euler_angle is present it is taken as given, even though it disagrees with the
    // quaternion.
    EXPECT_EQ(Serializer<Imu>::deserialize(json).eulerAngle(), Eigen::Vector3f(1, 2, 3));

    // From {} the zero quaternion gives zero angles.
    const std::string zero = R"({"x":0.0,"y":0.0,"z":0.0})";
    // Missing members read as zeros, including w, so the quaternion is all zeros rather than an
    // identity rotation.
    expectJsonReadsAs<Imu>("{}", R"({"timestamp":0,"availibilityBitMap":0,
                                     "quaternion":{"x":0.0,"y":0.0,"z":0.0,"w":0.0},
                                     "euler_angle":)" +
                                     zero + R"(,"acc":)" + zero + R"(,"gyro":)" + zero +
                                     R"(,"compass":)" + zero + R"(,"raw_acc":)" + zero +
                                     R"(,"raw_gyro":)" + zero + R"(,"raw_compass":)" + zero + "}");
}

}  // namespace
}  // namespace vexa::test
