/*
 * Checks the Imu measurement's default values and that the full constructor stores each argument
 * in the matching field.
 */
#include <gtest/gtest.h>

#include "core/imu.h"

namespace vexa::core {
namespace {

// The orientation defaults to the identity, w 1, unlike a default Quaternion, whose w is 0.
TEST(ImuTest, DefaultMeasurementHasIdentityOrientationAndZeroVectors) {
    const Imu imu;
    EXPECT_EQ(imu.quaternion().w(), 1);
    EXPECT_EQ(imu.quaternion().x(), 0);
    EXPECT_EQ(imu.timestamp(), 0u);
    EXPECT_EQ(imu.availabilityBitmap(), 0u);
    for (const Eigen::Vector3f& v : {imu.eulerAngle(), imu.acc(), imu.gyro(), imu.compass(),
                                     imu.rawAcc(), imu.rawGyro(), imu.rawCompass()}) {
        EXPECT_EQ(v, Eigen::Vector3f::Zero());
    }
}

TEST(ImuTest, FullConstructorKeepsFieldOrder) {
    // Each vector has a different x value, from 1 to 7, so passing any two arguments in swapped
    // order would fail a check.
    const Eigen::Vector3f v[7] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0},
                                  {5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
    // Argument order: timestamp, availability bitmap, quaternion, Euler angles, acc, gyro,
    // compass, raw acc, raw gyro, raw compass.
    const Imu imu(11, 0x5, Quaternion(0, 0, 1, 0), v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    EXPECT_EQ(imu.timestamp(), 11u);
    EXPECT_EQ(imu.availabilityBitmap(), 0x5u);
    EXPECT_EQ(imu.quaternion().z(), 1);
    EXPECT_EQ(imu.eulerAngle(), v[0]);
    EXPECT_EQ(imu.acc(), v[1]);
    EXPECT_EQ(imu.gyro(), v[2]);
    EXPECT_EQ(imu.compass(), v[3]);
    EXPECT_EQ(imu.rawAcc(), v[4]);
    EXPECT_EQ(imu.rawGyro(), v[5]);
    EXPECT_EQ(imu.rawCompass(), v[6]);
}

}  // namespace
}  // namespace vexa::core
