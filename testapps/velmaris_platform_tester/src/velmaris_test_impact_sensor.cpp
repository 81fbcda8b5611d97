#include "velmaris_test_impact_sensor.h"

#include <algorithm>
#include <map>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>

#include "features/impact_sensor/impact_sensor_info.h"
#include "test_utils.h"

using vexa::features::impact_sensor::ImpactSensorInfo;
using vexa::features::impact_sensor::ImpactSensorValue;
using vexa::robot_platforms::VelmarisCorePlatform;

namespace {

bool impact_sensor_info(const char* reason) {
    logger.error_out("%s%sAssertion info:%s", tab.c_str(), tab.c_str(), reason);
    return logFail();
}

bool impact_sensor_error(const char* reason) {
    logger.error_out("%s%sAssertion error:%s", tab.c_str(), tab.c_str(), reason);
    return logFail();
}

// An id no sensor of the list has: one above the highest id, and at least 2.
int impact_sensor_invalid_id(const std::vector<ImpactSensorInfo>& sensors) {
    int highest = 1;
    for (const ImpactSensorInfo& sensor : sensors) {
        highest = std::max(highest, static_cast<int>(sensor.id()));
    }
    return highest + 1;
}

std::vector<int> impact_sensor_ids(const std::vector<ImpactSensorInfo>& sensors) {
    std::vector<int> ids;
    for (const ImpactSensorInfo& sensor : sensors) {
        ids.push_back(sensor.id());
    }
    return ids;
}

// ANDs the checks, running every one of them.
bool impact_sensor_group(VelmarisTestImpactSensor* suite,
                         std::initializer_list<bool (VelmarisTestImpactSensor::*)()> checks) {
    bool result = true;
    for (bool (VelmarisTestImpactSensor::*check)() : checks) {
        result = testCase(boost::bind(check, suite)) && result;
    }
    return result;
}

}  // namespace

VELMARIS_REGISTER_TEST(VelmarisTestImpactSensor);

VelmarisTestImpactSensor::VelmarisTestImpactSensor() = default;

// Disconnecting an unconnected platform is harmless.
VelmarisTestImpactSensor::~VelmarisTestImpactSensor() {
    platform.disconnect();
}

bool VelmarisTestImpactSensor::run() {
    platform = VelmarisCorePlatform::connect(platformHost, VelmarisPlatformPort, 10000);
    return true;
}

bool VelmarisTestImpactSensor::testGetSensors() {
    logger.info_out("Testing getSensors()");
    logger.info_out("%sTestCase_6.1", tab.c_str());
    std::vector<ImpactSensorInfo> sensors;
    if (!platform.getSensors(sensors)) {
        return impact_sensor_info(" getSensors Exception");
    }
    if (sensors.empty()) {
        return impact_sensor_info(" getSensors Fail,No sensor valid");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValues() {
    return impact_sensor_group(this, {&VelmarisTestImpactSensor::TestGetSensorValuesMap,
                                      &VelmarisTestImpactSensor::testGetSensorValuesVec});
}

bool VelmarisTestImpactSensor::TestGetSensorValuesMap() {
    logger.info_out("Testing getSensorValues(map<impact_sensor_id_t,ImpactSensorValue>&)");
    logger.info_out("%sTestCase_7.1", tab.c_str());
    std::map<int, ImpactSensorValue> values;
    if (!platform.getSensorValues(values)) {
        return impact_sensor_info(" getSensorsValues Exception");
    }
    if (values.empty()) {
        return impact_sensor_error(" getSensorValues Fail,no sensor valid");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValuesVec() {
    return impact_sensor_group(this,
                               {&VelmarisTestImpactSensor::testGetSensorValuesVec_Empty,
                                &VelmarisTestImpactSensor::testGetSensorValuesVec_Invalid,
                                &VelmarisTestImpactSensor::testGetSensorValuesVec_IncludeInvalid,
                                &VelmarisTestImpactSensor::testGetSensorValuesVec_All});
}

bool VelmarisTestImpactSensor::testGetSensorValuesVec_Empty() {
    logger.info_out("%sTestCase_8.1", tab.c_str());
    std::vector<ImpactSensorValue> values;
    if (!platform.getSensorValues(std::vector<int>(), values)) {
        return impact_sensor_info(" getSensorsValues Exception");
    }
    if (!values.empty()) {
        return impact_sensor_error(" getSensorValues empty sensors Fail");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValuesVec_Invalid() {
    logger.info_out("%sTestCase_8.2", tab.c_str());
    std::vector<ImpactSensorInfo> sensors;
    if (!platform.getSensors(sensors)) {
        return impact_sensor_info(" getSensors Fail for getSensorValues");
    }
    std::vector<ImpactSensorValue> values;
    if (platform.getSensorValues({impact_sensor_invalid_id(sensors)}, values)) {
        return impact_sensor_error(" getSensorsValues Exception");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValuesVec_IncludeInvalid() {
    logger.info_out("%sTestCase_8.3", tab.c_str());
    std::vector<ImpactSensorInfo> sensors;
    if (!platform.getSensors(sensors)) {
        return impact_sensor_error(" getSensors Fail");
    }
    if (sensors.empty()) {
        return impact_sensor_error(" sensors Invalid");
    }
    std::vector<int> ids = impact_sensor_ids(sensors);
    ids.push_back(impact_sensor_invalid_id(sensors));
    std::vector<ImpactSensorValue> values;
    if (!platform.getSensorValues(ids, values)) {
        return impact_sensor_error(" getSensorsValues Exception");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValuesVec_All() {
    logger.info_out(
        "Testing getSensorValues(const vector<impact_sensor_id_t>&,vector<ImpactSensorValue>&)");
    logger.info_out("%sTestCase_8.4", tab.c_str());
    std::vector<ImpactSensorInfo> sensors;
    if (!platform.getSensors(sensors)) {
        return impact_sensor_error(" getSensors Fail");
    }
    if (sensors.empty()) {
        return impact_sensor_error(" sensors Invalid");
    }
    std::vector<ImpactSensorValue> values;
    if (!platform.getSensorValues(impact_sensor_ids(sensors), values)) {
        return impact_sensor_error(" getSensorsValues Exception");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValue() {
    return impact_sensor_group(this, {&VelmarisTestImpactSensor::testGetSensorValue_Invalid,
                                      &VelmarisTestImpactSensor::testGetSensorValue_Valid});
}

bool VelmarisTestImpactSensor::testGetSensorValue_Invalid() {
    logger.info_out("Testing getSensorValue()");
    logger.info_out("%sTestCase_9.1", tab.c_str());
    std::vector<ImpactSensorInfo> sensors;
    if (!platform.getSensors(sensors)) {
        return impact_sensor_error(" getSensors Exception");
    }
    ImpactSensorValue value;
    if (platform.getSensorValue(impact_sensor_invalid_id(sensors), value)) {
        return impact_sensor_error(" Expection false");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValue_Valid() {
    logger.info_out("Testing getSensorValue()");
    logger.info_out("%sTestCase_9.2", tab.c_str());
    std::vector<ImpactSensorInfo> sensors;
    if (!platform.getSensors(sensors)) {
        return impact_sensor_error(" getSensors Exception");
    }
    if (sensors.empty()) {
        return impact_sensor_error(" sensors Invalid");
    }
    ImpactSensorValue value;
    if (!platform.getSensorValue(sensors.front().id(), value)) {
        return impact_sensor_error(" getSensorValue Exception");
    }
    return logPass();
}
