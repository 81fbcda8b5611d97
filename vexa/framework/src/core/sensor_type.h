// Kinds of obstacle sensor, and the conversion to and from the older impact-sensor kind numbers
// (0 bumper, 1 cliff, 2 sonar, 3 wall sensor) that some controller replies still use.
#pragma once

#include <cstdint>

namespace vexa::core {

enum SensorType : std::int32_t {
    SensorTypeUnknown = -1,
    SensorTypeBumper = 0,
    SensorTypeCliff = 1,
    SensorTypeSonar = 2,
    SensorTypeDepthCamera = 3,
    SensorTypeWallSensor = 4,
    SensorTypeMagneticTapeDetector = 5,
};

// -1 stands for no value.
enum SensorMaskDataPermanencyType : std::int32_t {
    SensorMaskDataPermanencyOnce = 0,
    SensorMaskDataPermanencyAlways = 1,
};

// Numbers outside 0..3 give SensorTypeUnknown.
SensorType deprecatedImpactSensorKindIntValueToCoreSensorType(int kind);
// Kinds the old numbering never had (depth camera, magnetic tape, unknown) give -1.
int coreSensorTypeToDeprecatedImpactSensorKindIntValue(SensorType type);

}  // namespace vexa::core
