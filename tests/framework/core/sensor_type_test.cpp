/*
 * Tests both conversions between the older impact-sensor kind integers and SensorType, and the
 * default values of the sensor records and LaserPoint.
 */
#include <gtest/gtest.h>

#include "core/laser_point.h"
#include "core/sensor_records.h"
#include "core/sensor_type.h"

namespace vexa::core {
namespace {

TEST(SensorTypeTest, DeprecatedKindToSensorType) {
    const struct {
        int kind;
        SensorType type;
    } cases[] = {
        {0, SensorTypeBumper},     {1, SensorTypeCliff},   {2, SensorTypeSonar},
        {3, SensorTypeWallSensor}, {4, SensorTypeUnknown}, {-1, SensorTypeUnknown},
    };
    for (const auto& c : cases) {
        // Kinds 0..3 map to bumper, cliff, sonar and wall sensor, so kind 3 skips the depth
        // camera. Any other kind is unknown.
        EXPECT_EQ(deprecatedImpactSensorKindIntValueToCoreSensorType(c.kind), c.type) << c.kind;
    }
}

TEST(SensorTypeTest, SensorTypeToDeprecatedKind) {
    const struct {
        int type;
        int kind;
    } cases[] = {
        {SensorTypeBumper, 0},       {SensorTypeCliff, 1},
        {SensorTypeSonar, 2},        {SensorTypeWallSensor, 3},
        {SensorTypeDepthCamera, -1}, {SensorTypeMagneticTapeDetector, -1},
        {SensorTypeUnknown, -1},     {6, -1},
    };
    // Types without an older kind map to -1, and so do values outside the enum such as 6.
    for (const auto& c : cases) {
        EXPECT_EQ(
            coreSensorTypeToDeprecatedImpactSensorKindIntValue(static_cast<SensorType>(c.type)),
            c.kind)
            << c.type;
    }
}

TEST(SensorTypeTest, RecordsStartWithNoSensor) {
    const SensorBriefInfo info;
    EXPECT_EQ(info.id, -1);
    EXPECT_EQ(info.type, -1);
    EXPECT_EQ(info.maskPermanencyType, -1);
    EXPECT_FALSE(info.isEnabled);
    // The two mask records also default their id to -1.
    EXPECT_EQ(DisabledSensorMaskData().id, -1);
    EXPECT_EQ(SensorMaskCtrlData().id, -1);
}

TEST(SensorTypeTest, DefaultLaserPointIsNotAValidReading) {
    const LaserPoint point;
    EXPECT_EQ(point.distance(), 0);
    EXPECT_EQ(point.angle(), 0);
    // A default point has zero distance and angle and is not valid.
    EXPECT_FALSE(point.valid());
}

}  // namespace
}  // namespace vexa::core
