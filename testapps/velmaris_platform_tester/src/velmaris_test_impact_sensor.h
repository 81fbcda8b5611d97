// The exerciser's checks of the impact sensors: the sensor list, all values, values by id and
// one value by id. run() only connects; the checks are kept for running them one by one.
#pragma once

#include "velmaris_base_test.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

class VelmarisTestImpactSensor : public VelmarisBaseTest {
public:
    VelmarisTestImpactSensor();
    ~VelmarisTestImpactSensor();

    // Connects; runs no check.
    bool run() override;

    bool testGetSensors();
    bool testGetSensorValues();
    bool TestGetSensorValuesMap();
    bool testGetSensorValuesVec();
    bool testGetSensorValuesVec_Empty();
    bool testGetSensorValuesVec_Invalid();
    bool testGetSensorValuesVec_IncludeInvalid();
    bool testGetSensorValuesVec_All();
    bool testGetSensorValue();
    bool testGetSensorValue_Invalid();
    bool testGetSensorValue_Valid();

private:
    vexa::robot_platforms::VelmarisCorePlatform platform;
};
