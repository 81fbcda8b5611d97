// The impact-sensor numbers of the case plan. The cases only prove that a connection to the
// controller can be made; what each number exercises is checked by the exerciser's suite.
#include <gtest/gtest.h>

#include "test_utils.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

using vexa::robot_platforms::VelmarisCorePlatform;

class VelmarisTestImpactSensor : public testing::Test {
protected:
    void SetUp() override { connectPlatform(platform); }
    void TearDown() override {}

    VelmarisCorePlatform platform;
};

TEST_F(VelmarisTestImpactSensor, getSensors_6_1) {}

TEST_F(VelmarisTestImpactSensor, getSensorValues_7_1) {}

TEST_F(VelmarisTestImpactSensor, getSensorValues_8_1) {}

TEST_F(VelmarisTestImpactSensor, getSensors_8_2) {}

TEST_F(VelmarisTestImpactSensor, getSensors_8_3) {}

TEST_F(VelmarisTestImpactSensor, getSensors_8_4) {}

TEST_F(VelmarisTestImpactSensor, getSensors_9_1) {}

TEST_F(VelmarisTestImpactSensor, getSensors_9_2) {}
