/*
 * Checks the JSON forms of three sensor-related types. The sensor type is written as a lower-case
 * name, the action status as an object holding its numeric code, and the IMU as an object of named
 * members. The tests pin down the name table and its unknown fallback, and show that unlisted
 * status codes survive a round trip. They also trace how the IMU reader fills in Euler angles when
 * they are absent.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "system/serialization/json_geometry_serializer.h"
#include "system/serialization/json_scalar_serializer.h"
#include "system/serialization/json_sensor_serializer.h"

namespace vexa::system::serialization::json {
namespace {

using vexa::core::ActionStatus;
using vexa::core::Imu;
using vexa::core::Quaternion;
using vexa::core::SensorType;

TEST(JsonSensorTypeTest, WritesNamesAndUnknownOutsideTheList) {
    const struct {
        int value;
        const char* name;
    } cases[] = {{-1, "unknown"},
                 {0, "bumper"},
                 {1, "cliff"},
                 {2, "sonar"},
                 {3, "depth_camera"},
                 {4, "wall_sensor"},
                 {5, "magnetic_tape_detector"},
                 {6, "unknown"}};
    // Values outside 0 to 5 are written as "unknown", which reads back as -1, so 6 does not
    // round-trip while -1 does.
    for (const auto& c : cases) {
        const Json::Value json =
            Serializer<SensorType>::serialize(static_cast<SensorType>(c.value));
        EXPECT_EQ(json, Json::Value(c.name)) << c.value;
        const int expected = c.value == 6 ? -1 : c.value;
        EXPECT_EQ(Serializer<SensorType>::deserialize(json), expected) << c.name;
    }
}

TEST(JsonSensorTypeTest, OtherInputsReadAsUnknown) {
    // Reading is case-sensitive and accepts names only: a capitalised name, a number, null or an
    // object all give unknown without throwing.
    for (const Json::Value& json :
         {Json::Value("Bumper"), Json::Value(0), Json::Value(), Json::Value(Json::objectValue)}) {
        EXPECT_EQ(Serializer<SensorType>::deserialize(json), vexa::core::SensorTypeUnknown);
    }
}

TEST(JsonActionStatusTest, CarriesTheCodeIncludingUnlistedValues) {
    // The status is wrapped in an object under code, and Finished is 2.
    const Json::Value json = Serializer<ActionStatus>::serialize(vexa::core::ActionStatusFinished);
    EXPECT_EQ(json["code"], Json::Value(2));
    EXPECT_EQ(Serializer<ActionStatus>::deserialize(json), vexa::core::ActionStatusFinished);
    Json::Value unlisted;
    unlisted["code"] = 42;
    // An unlisted code of 42 is kept as is rather than mapped to a listed status.
    EXPECT_EQ(static_cast<int>(Serializer<ActionStatus>::deserialize(unlisted)), 42);
}

TEST(JsonImuTest, RoundTripsUnderThePeersKeys) {
    const Imu imu(7, 0x5, Quaternion(0, 0, 0.6, 0.8), Eigen::Vector3f(0.1f, 0.2f, 0.3f),
                  Eigen::Vector3f(1, 2, 3), Eigen::Vector3f(4, 5, 6), Eigen::Vector3f(7, 8, 9),
                  Eigen::Vector3f(-1, -2, -3), Eigen::Vector3f(-4, -5, -6),
                  Eigen::Vector3f(-7, -8, -9));
    const Json::Value json = Serializer<Imu>::serialize(imu);
    // The bitmap key is spelled availibilityBitMap in the JSON, unlike the accessor name.
    EXPECT_EQ(json["availibilityBitMap"], Json::Value(5u));
    EXPECT_EQ(json["raw_compass"]["z"].asDouble(), -9.0);

    const Imu read = Serializer<Imu>::deserialize(json);
    EXPECT_EQ(read.timestamp(), 7u);
    EXPECT_EQ(read.availabilityBitmap(), 5u);
    // The quaternion's third constructor argument is z, which reads back as 0.6.
    EXPECT_EQ(read.quaternion().z(), 0.6);
    EXPECT_EQ(read.eulerAngle(), imu.eulerAngle());
    EXPECT_EQ(read.acc(), imu.acc());
    EXPECT_EQ(read.gyro(), imu.gyro());
    EXPECT_EQ(read.compass(), imu.compass());
    EXPECT_EQ(read.rawAcc(), imu.rawAcc());
    EXPECT_EQ(read.rawGyro(), imu.rawGyro());
    EXPECT_EQ(read.rawCompass(), imu.rawCompass());
}

TEST(JsonImuTest, EulerAnglesComeFromTheQuaternionOnlyWhenAbsent) {
    const Quaternion halfTurn(0, 0, 1, 0);
    Json::Value json;
    json["quaternion"] = Serializer<Quaternion>::serialize(halfTurn);
    // With no euler_angle key the reader derives the angles from the quaternion; once the key is
    // present, its value is used as given.
    EXPECT_EQ(Serializer<Imu>::deserialize(json).eulerAngle(), halfTurn.convertToEulerAngle());

    json["euler_angle"] = Serializer<Eigen::Vector3f>::serialize(Eigen::Vector3f(1, 2, 3));
    EXPECT_EQ(Serializer<Imu>::deserialize(json).eulerAngle(), Eigen::Vector3f(1, 2, 3));

    const Imu empty = Serializer<Imu>::deserialize(Json::Value(Json::objectValue));
    EXPECT_EQ(empty.eulerAngle(), Eigen::Vector3f::Zero());
    // An empty object gives zero angles and a zero w, so a missing quaternion is not read as the
    // identity.
    EXPECT_EQ(empty.quaternion().w(), 0.0);
}

}  // namespace
}  // namespace vexa::system::serialization::json
