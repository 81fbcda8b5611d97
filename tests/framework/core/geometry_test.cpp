/*
 * Checks the core geometry types: zero defaults, exact equality, distance, and Euler angle round
 * trips through rotation matrices, quaternions and 4x4 pose matrices. It also checks pose ordering
 * and which Direction values are valid. The angle table keeps each round trip unique, so results
 * can be compared with tight tolerances.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <Eigen/Geometry>

#include "core/direction.h"
#include "core/location.h"
#include "core/pose.h"
#include "core/quaternion.h"
#include "core/rotation.h"

namespace vexa::core {
namespace {

// Angles inside the range where matrix -> Euler is unique: |pitch| < pi/2, yaw and roll in
// (-pi, pi].
const Rotation kRotations[] = {
    Rotation(0, 0, 0),         Rotation(0.3, 0, 0),       Rotation(0, 0.4, 0),
    Rotation(0, 0, -0.5),      Rotation(1.2, -0.7, 2.5),  Rotation(-2.9, 1.4, -3.0),
    Rotation(M_PI, 0.2, M_PI), Rotation(-1.0, -1.5, 0.1),
};

// Unlike Imu's quaternion, a default Quaternion has w 0 as well, so it is not the identity.
TEST(GeometryTest, DefaultsAreAllZero) {
    EXPECT_EQ(Location(), Location(0, 0, 0));
    EXPECT_EQ(Rotation(), Rotation(0, 0, 0));
    EXPECT_EQ(Pose(), Pose(Location(0, 0, 0), Rotation(0, 0, 0)));
    const Quaternion q;
    EXPECT_EQ(q.x(), 0);
    EXPECT_EQ(q.y(), 0);
    EXPECT_EQ(q.z(), 0);
    EXPECT_EQ(q.w(), 0);
}

// Equality compares each component exactly with no tolerance. NaN compares unequal even to itself,
// so a Location holding NaN is never equal to another.
TEST(GeometryTest, LocationEqualityIsExactAndNanNeverEqual) {
    EXPECT_EQ(Location(1, 2, 3), Location(1, 2, 3));
    EXPECT_FALSE(Location(1, 2, 3) == Location(1, 2, 3.0000001));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(Location(nan, 0, 0) == Location(nan, 0, 0));
}

// Euclidean distance in three dimensions: sqrt(1 + 4 + 4) = 3, and the same in both directions.
TEST(GeometryTest, DistanceIsThreeDimensional) {
    EXPECT_DOUBLE_EQ(Location(0, 0, 0).distanceTo(Location(1, 2, 2)), 3);
    EXPECT_DOUBLE_EQ(Location(1, 2, 2).distanceTo(Location(0, 0, 0)), 3);
}

// Converting to a matrix and back gives the same yaw, pitch and roll to 1e-9 for every angle in
// the table.
TEST(GeometryTest, RotationMatrixRoundTripKeepsTheAngles) {
    for (const Rotation& r : kRotations) {
        const Rotation back(static_cast<Eigen::Matrix3d>(r));
        EXPECT_NEAR(back.yaw(), r.yaw(), 1e-9) << r.yaw() << " " << r.pitch() << " " << r.roll();
        EXPECT_NEAR(back.pitch(), r.pitch(), 1e-9);
        EXPECT_NEAR(back.roll(), r.roll(), 1e-9);
    }
}

// The matrix is Rz(yaw) * Ry(pitch) * Rx(roll). Applied to a vector, the roll therefore acts first
// and the yaw last.
TEST(GeometryTest, RotationMatrixComposesYawThenPitchThenRoll) {
    const Rotation r(0.4, -0.3, 1.1);
    const Eigen::Matrix3d expected = (Eigen::AngleAxisd(0.4, Eigen::Vector3d::UnitZ()) *
                                      Eigen::AngleAxisd(-0.3, Eigen::Vector3d::UnitY()) *
                                      Eigen::AngleAxisd(1.1, Eigen::Vector3d::UnitX()))
                                         .toRotationMatrix();
    const Eigen::Matrix3d m = r;
    EXPECT_TRUE(m.isApprox(expected, 1e-12)) << m << "\n" << expected;
}

TEST(GeometryTest, QuaternionOfRotationGivesTheSameEulerAngles) {
    for (const Rotation& r : kRotations) {
        // convertToEulerAngle returns roll, pitch and yaw in that order, as floats, so the
        // tolerance is 1e-5.
        const Eigen::Vector3f rpy = Quaternion(r).convertToEulerAngle();
        // yaw and roll of +-pi may come back as -+pi; compare on the circle.
        EXPECT_NEAR(std::remainder(rpy[0] - r.roll(), 2 * M_PI), 0, 1e-5) << r.roll();
        EXPECT_NEAR(rpy[1], r.pitch(), 1e-5);
        EXPECT_NEAR(std::remainder(rpy[2] - r.yaw(), 2 * M_PI), 0, 1e-5) << r.yaw();
    }
}

// Matches Eigen's composed quaternion to 1e-12 component by component, so the sign must match too;
// the negated quaternion would fail.
TEST(GeometryTest, QuaternionOfRotationMatchesTheComposedAxisRotations) {
    for (const Rotation& r : kRotations) {
        const Eigen::Quaterniond expected(Eigen::AngleAxisd(r.yaw(), Eigen::Vector3d::UnitZ()) *
                                          Eigen::AngleAxisd(r.pitch(), Eigen::Vector3d::UnitY()) *
                                          Eigen::AngleAxisd(r.roll(), Eigen::Vector3d::UnitX()));
        const Quaternion q(r);
        EXPECT_NEAR(q.x(), expected.x(), 1e-12) << r.yaw() << " " << r.pitch() << " " << r.roll();
        EXPECT_NEAR(q.y(), expected.y(), 1e-12);
        EXPECT_NEAR(q.z(), expected.z(), 1e-12);
        EXPECT_NEAR(q.w(), expected.w(), 1e-12);
    }
}

// Both the zero quaternion and a scaled identity give exact zero angles rather than NaN.
TEST(GeometryTest, ZeroAndScaledIdentityQuaternionsGiveZeroAngles) {
    for (const Quaternion& q : {Quaternion(), Quaternion(0, 0, 0, 2)}) {
        EXPECT_EQ(q.convertToEulerAngle(), Eigen::Vector3f::Zero()) << q.w();
    }
}

// Quaternion(0, 3, 0, 3) normalises to y = w = 1/sqrt(2), so the asin argument should be exactly
// 1. The pitch must come out exactly equal to the float value of pi/2.
TEST(GeometryTest, PitchAtGimbalLockIsClampedToHalfPi) {
    // After normalisation 2(wy - zx) rounds to just above 1 (below -1), where asin is NaN.
    // Roll and yaw are degenerate there, so only pitch is checked.
    const struct {
        Quaternion q;
        float pitch;
    } cases[] = {
        {Quaternion(0, 3, 0, 3), static_cast<float>(M_PI / 2)},
        {Quaternion(0, -3, 0, 3), static_cast<float>(-M_PI / 2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.q.convertToEulerAngle()[1], c.pitch) << c.q.y();
    }
}

TEST(GeometryTest, PoseMatrixRoundTripKeepsThePose) {
    for (const Rotation& r : kRotations) {
        const Pose pose(Location(1.5, -2.25, 0.75), r);
        // The matrix from a pose has a bottom row of 0 0 0 1, and its translation comes back
        // unchanged.
        const Eigen::Matrix4d m = pose;
        EXPECT_EQ(m.row(3), Eigen::RowVector4d(0, 0, 0, 1));
        const Pose back(m);
        EXPECT_EQ(back.location(), pose.location());
        EXPECT_NEAR(back.yaw(), pose.yaw(), 1e-9);
        EXPECT_NEAR(back.pitch(), pose.pitch(), 1e-9);
        EXPECT_NEAR(back.roll(), pose.roll(), 1e-9);
    }
}

// Building a pose from a matrix reads only the rotation block and the translation column, so the
// values written into row three are ignored.
TEST(GeometryTest, PoseFromMatrixIgnoresRowThree) {
    Eigen::Matrix4d m = static_cast<Eigen::Matrix4d>(Pose(Location(1, 2, 3), Rotation(0.5, 0, 0)));
    m.row(3) << 7, 8, 9, 10;
    const Pose pose(m);
    EXPECT_EQ(pose.location(), Location(1, 2, 3));
    EXPECT_NEAR(pose.yaw(), 0.5, 1e-12);
}

// The accessors return references, so writing through them changes the pose's location and
// rotation.
TEST(GeometryTest, PoseShortcutsWriteThroughToTheParts) {
    Pose pose;
    pose.x() = 1;
    pose.z() = 3;
    pose.pitch() = 0.5;
    EXPECT_EQ(pose.location(), Location(1, 0, 3));
    EXPECT_EQ(pose.rotation(), Rotation(0, 0.5, 0));
}

// Ordering compares y first and uses x only when the y values are equal. In case one, y 1 < 2
// makes a less even though its x of 5 is larger. When x and y are both equal, neither pose is less
// than the other.
TEST(GeometryTest, PoseOrdersByYThenX) {
    struct Case {
        Pose a;
        Pose b;
        bool aLess;
        bool bLess;
    };
    const Case cases[] = {
        {Pose(Location(5, 1, 0)), Pose(Location(0, 2, 0)), true, false},
        {Pose(Location(1, 2, 0)), Pose(Location(3, 2, 0)), true, false},
        // Equal x and y: z and rotation take no part.
        {Pose(Location(1, 2, 0), Rotation(0.1, 0, 0)), Pose(Location(1, 2, 9), Rotation(-3, 0, 0)),
         false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a < c.b, c.aLess)
            << c.a.x() << "," << c.a.y() << " vs " << c.b.x() << "," << c.b.y();
        EXPECT_EQ(c.b < c.a, c.bLess);
    }
}

// Only the values 0 to 3 convert to true. Both 4 and -1 are false.
TEST(GeometryTest, DirectionIsTrueOnlyForTheFourDirections) {
    struct Case {
        int value;
        bool valid;
    };
    const Case cases[] = {{0, true}, {3, true}, {4, false}, {-1, false}};
    for (const Case& c : cases) {
        const Direction direction(static_cast<ACTION_DIRECTION>(c.value));
        EXPECT_EQ(static_cast<bool>(direction), c.valid) << c.value;
    }
    EXPECT_TRUE(Direction(TURNLEFT));
}

}  // namespace
}  // namespace vexa::core
