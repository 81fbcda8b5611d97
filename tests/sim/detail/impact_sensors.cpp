/*
 * Serves a fixed table of six simulated impact sensors as JSON: their descriptions, every reading
 * keyed by id, one reading by id, and the readings for a list of ids. Each id lookup goes through
 * impact_sensor_find, which accepts only integer JSON values. Each reading pairs the robot's
 * current timestamp with the sensor's fixed value.
 */
#include "sim/detail/impact_sensors.h"

#include <cstdint>
#include <string>

#include "sim/detail/wire_forms.h"

namespace vexa::test::sim::detail {

namespace {

// One row of the fixed table. impact_sensors_json emits its fields unchanged.
struct SimImpactSensor {
    std::int32_t id;
    const char* coreSensorType;
    std::int32_t kind;  // the older numbering of the sensor types
    std::int32_t type;
    float refreshFreq;
    SimPose pose;    // on the robot, metres and radians
    double reading;  // what the sensor reports while the robot stands free
};

// Ids equal their positions 0 to 5. The lookup scans the rows in order, so with a duplicate id
// only the first row would ever be found.
const SimImpactSensor kSimImpactSensors[] = {
    {0, "bumper", 0, 0, 50.0f, {0.25, 0.0, 0.05, 0.0}, 0.0},
    {1, "bumper", 0, 0, 50.0f, {0.18, 0.18, 0.05, 0.785}, 0.0},
    {2, "bumper", 0, 0, 50.0f, {0.18, -0.18, 0.05, -0.785}, 0.0},
    {3, "bumper", 0, 0, 50.0f, {-0.25, 0.0, 0.05, 3.14159}, 0.0},
    {4, "sonar", 2, 1, 10.0f, {0.25, 0.0, 0.2, 0.0}, 1.5},
    {5, "cliff", 1, 2, 50.0f, {0.2, 0.0, 0.0, 0.0}, 0.0},
};

// Null both for an id that is not an integer (the string "3" or 3.5) and for an integer with no
// row, such as 9.
const SimImpactSensor* impact_sensor_find(const Json::Value& id) {
    if (!id.isInt()) {
        return nullptr;
    }
    for (const SimImpactSensor& sensor : kSimImpactSensors) {
        if (sensor.id == id.asInt()) {
            return &sensor;
        }
    }
    return nullptr;
}

// Only the time comes from the robot; the value is the table's constant, so the sonar reads 1.5 on
// every call.
Json::Value impact_sensor_reading(const RobotData& robot, const SimImpactSensor& sensor) {
    Json::Value value(Json::objectValue);
    value["time"] = robot.timestamp();
    value["value"] = sensor.reading;
    return value;
}

}  // namespace

Json::Value impact_sensors_json() {
    Json::Value sensors(Json::arrayValue);
    for (const SimImpactSensor& sensor : kSimImpactSensors) {
        Json::Value info(Json::objectValue);
        info["id"] = sensor.id;
        info["pose"] = pose_json(sensor.pose);
        info["type"] = sensor.type;
        info["refreshFreq"] = sensor.refreshFreq;
        info["kind"] = sensor.kind;
        info["coreSensorType"] = sensor.coreSensorType;
        sensors.append(info);
    }
    return sensors;
}

Json::Value impact_sensor_values_json(const RobotData& robot) {
    Json::Value values(Json::objectValue);
    for (const SimImpactSensor& sensor : kSimImpactSensors) {
        // Json object keys are strings, so the ids become the keys "0" to "5".
        values[std::to_string(sensor.id)] = impact_sensor_reading(robot, sensor);
    }
    return values;
}

Json::Value impact_sensor_value_json(const RobotData& robot, const Json::Value& id) {
    const SimImpactSensor* sensor = impact_sensor_find(id);
    return sensor ? impact_sensor_reading(robot, *sensor) : status_json("invalid_arguments");
}

Json::Value impact_sensor_values_by_id_json(const RobotData& robot, const Json::Value& ids) {
    Json::Value values(Json::arrayValue);
    for (const Json::Value& id : ids) {
        if (const SimImpactSensor* sensor = impact_sensor_find(id)) {
            values.append(impact_sensor_reading(robot, *sensor));
        }
    }
    // An empty ids array gives an empty array rather than an error. [4, 99] gives the sonar
    // reading alone, and [99] gives invalid_arguments.
    if (ids.size() > 0 && values.empty()) {
        return status_json("invalid_arguments");
    }
    return values;
}

}  // namespace vexa::test::sim::detail
