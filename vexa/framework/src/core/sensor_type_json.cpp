/*
 * Registers the SensorType names for JSON. SensorTypeUnknown and "unknown" are the lenient
 * fallback for values and names outside the table.
 */
#include "core/sensor_type_json.h"

#include "system/serialization/json_enum_names.h"

namespace vexa::system::serialization::json {

using namespace vexa::core;

namespace {

// SensorTypeUnknown is not listed; it is reached only through the fallback.
constexpr JsonEnumName<SensorType> kSensorTypeNames[] = {
    {SensorTypeBumper, "bumper"},
    {SensorTypeCliff, "cliff"},
    {SensorTypeSonar, "sonar"},
    {SensorTypeDepthCamera, "depth_camera"},
    {SensorTypeWallSensor, "wall_sensor"},
    {SensorTypeMagneticTapeDetector, "magnetic_tape_detector"},
};

}  // namespace

VEXA_JSON_ENUM_NAMES(SensorType, kSensorTypeNames, JsonLenientNames(SensorTypeUnknown, "unknown"));

}  // namespace vexa::system::serialization::json
