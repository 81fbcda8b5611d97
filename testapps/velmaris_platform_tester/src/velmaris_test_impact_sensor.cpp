/*
 * Exercises the impact-sensor queries of a VelmarisCorePlatform connection: the sensor list, every
 * value as a map, values for a list of ids (none, one unknown, known plus unknown, all known) and
 * one value by id. run() only opens the connection into the platform field, so each check has to
 * be called after run() on the same object. Each check logs its case number, asks the platform,
 * and ends in logPass or one of the fail helpers. The checks that need an unknown id derive it
 * from a fresh getSensors() list through the helpers in the anonymous namespace.
 */
#include "velmaris_test_impact_sensor.h"

#include <algorithm>
#include <map>
#include <vector>

#include "features/impact_sensor/impact_sensor_info.h"
#include "test_utils.h"

using vexa::features::impact_sensor::ImpactSensorInfo;
using vexa::features::impact_sensor::ImpactSensorValue;
using vexa::robot_platforms::VelmarisCorePlatform;

namespace {

// An id no sensor of the list has: one above the highest id, and at least 2.
int impact_sensor_invalid_id(const std::vector<ImpactSensorInfo>& sensors) {
    // Starting at 1 is what makes 2 the lowest answer: an empty list gives 2, ids {0, 3} give 4,
    // and a sole sensor with id 1 also gives 2.
    int highest = 1;
    for (const ImpactSensorInfo& sensor : sensors) {
        highest = std::max(highest, static_cast<int>(sensor.id()));
    }
    return highest + 1;
}

// Keeps the list's order and any repeated ids; an empty list yields an empty vector.
std::vector<int> impact_sensor_ids(const std::vector<ImpactSensorInfo>& sensors) {
    std::vector<int> ids;
    for (const ImpactSensorInfo& sensor : sensors) {
        ids.push_back(sensor.id());
    }
    return ids;
}

}  // namespace

VELMARIS_REGISTER_TEST(VelmarisTestImpactSensor);

VelmarisTestImpactSensor::VelmarisTestImpactSensor() = default;

// Disconnecting an unconnected platform is harmless.
VelmarisTestImpactSensor::~VelmarisTestImpactSensor() {
    platform.disconnect();
}

bool VelmarisTestImpactSensor::run() {
    // The new connection replaces whatever platform held before; run() returns true whatever the
    // checks would say, as none of them is run here.
    platform = connectWatched(platformHost, VelmarisPlatformPort, 10000);
    return true;
}

bool VelmarisTestImpactSensor::testGetSensors() {
    logger.info_out("Testing getSensors()");
    logger.info_out("%sTestCase_6.1", tab.c_str());
    std::vector<ImpactSensorInfo> sensors;
    if (!platform.getSensors(sensors)) {
        return failInfo(" getSensors Exception");
    }
    // A successful call that lists no sensor still fails the case, so at least one sensor has to
    // be reported.
    if (sensors.empty()) {
        return failInfo(" getSensors Fail,No sensor valid");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValues() {
    // Groups the map form and the list form of getSensorValues through runChecks.
    return runChecks(this, {&VelmarisTestImpactSensor::TestGetSensorValuesMap,
                            &VelmarisTestImpactSensor::testGetSensorValuesVec});
}

bool VelmarisTestImpactSensor::TestGetSensorValuesMap() {
    logger.info_out("Testing getSensorValues(map<impact_sensor_id_t,ImpactSensorValue>&)");
    logger.info_out("%sTestCase_7.1", tab.c_str());
    std::map<int, ImpactSensorValue> values;
    if (!platform.getSensorValues(values)) {
        return failInfo(" getSensorsValues Exception");
    }
    if (values.empty()) {
        return failError(" getSensorValues Fail,no sensor valid");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValuesVec() {
    return runChecks(this, {&VelmarisTestImpactSensor::testGetSensorValuesVec_Empty,
                            &VelmarisTestImpactSensor::testGetSensorValuesVec_Invalid,
                            &VelmarisTestImpactSensor::testGetSensorValuesVec_IncludeInvalid,
                            &VelmarisTestImpactSensor::testGetSensorValuesVec_All});
}

bool VelmarisTestImpactSensor::testGetSensorValuesVec_Empty() {
    logger.info_out("%sTestCase_8.1", tab.c_str());
    std::vector<ImpactSensorValue> values;
    // An empty id list must be answered with success and no values; any returned value fails the
    // case.
    if (!platform.getSensorValues(std::vector<int>(), values)) {
        return failInfo(" getSensorsValues Exception");
    }
    if (!values.empty()) {
        return failError(" getSensorValues empty sensors Fail");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValuesVec_Invalid() {
    logger.info_out("%sTestCase_8.2", tab.c_str());
    std::vector<ImpactSensorInfo> sensors;
    if (!platform.getSensors(sensors)) {
        return failInfo(" getSensors Fail for getSensorValues");
    }
    std::vector<ImpactSensorValue> values;
    // The expectation is inverted here: the call must return false for an id no listed sensor has,
    // so success is the failure. If getSensors() listed nothing, the id asked for is 2.
    if (platform.getSensorValues({impact_sensor_invalid_id(sensors)}, values)) {
        return failError(" getSensorsValues Exception");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValuesVec_IncludeInvalid() {
    logger.info_out("%sTestCase_8.3", tab.c_str());
    std::vector<ImpactSensorInfo> sensors;
    if (!platform.getSensors(sensors)) {
        return failError(" getSensors Fail");
    }
    if (sensors.empty()) {
        return failError(" sensors Invalid");
    }
    std::vector<int> ids = impact_sensor_ids(sensors);
    // Every known id plus one unknown id; the case passes when the call still succeeds, and the
    // returned values are not inspected.
    ids.push_back(impact_sensor_invalid_id(sensors));
    std::vector<ImpactSensorValue> values;
    if (!platform.getSensorValues(ids, values)) {
        return failError(" getSensorsValues Exception");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValuesVec_All() {
    logger.info_out(
        "Testing getSensorValues(const vector<impact_sensor_id_t>&,vector<ImpactSensorValue>&)");
    logger.info_out("%sTestCase_8.4", tab.c_str());
    std::vector<ImpactSensorInfo> sensors;
    if (!platform.getSensors(sensors)) {
        return failError(" getSensors Fail");
    }
    if (sensors.empty()) {
        return failError(" sensors Invalid");
    }
    std::vector<ImpactSensorValue> values;
    // Only the call's success is checked; the number of values is not compared with the number of
    // sensors.
    if (!platform.getSensorValues(impact_sensor_ids(sensors), values)) {
        return failError(" getSensorsValues Exception");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValue() {
    return runChecks(this, {&VelmarisTestImpactSensor::testGetSensorValue_Invalid,
                            &VelmarisTestImpactSensor::testGetSensorValue_Valid});
}

bool VelmarisTestImpactSensor::testGetSensorValue_Invalid() {
    logger.info_out("Testing getSensorValue()");
    logger.info_out("%sTestCase_9.1", tab.c_str());
    std::vector<ImpactSensorInfo> sensors;
    if (!platform.getSensors(sensors)) {
        return failError(" getSensors Exception");
    }
    ImpactSensorValue value;
    // Must be refused like the list form in case 8.2; a true return fails the case.
    if (platform.getSensorValue(impact_sensor_invalid_id(sensors), value)) {
        return failError(" Expection false");
    }
    return logPass();
}

bool VelmarisTestImpactSensor::testGetSensorValue_Valid() {
    logger.info_out("Testing getSensorValue()");
    logger.info_out("%sTestCase_9.2", tab.c_str());
    std::vector<ImpactSensorInfo> sensors;
    if (!platform.getSensors(sensors)) {
        return failError(" getSensors Exception");
    }
    if (sensors.empty()) {
        return failError(" sensors Invalid");
    }
    ImpactSensorValue value;
    // Only the first listed sensor is probed.
    if (!platform.getSensorValue(sensors.front().id(), value)) {
        return failError(" getSensorValue Exception");
    }
    return logPass();
}
