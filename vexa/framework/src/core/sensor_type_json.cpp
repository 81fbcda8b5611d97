#include "core/sensor_type_json.h"

#include <iterator>
#include <string>

#include <json/value.h>

namespace vexa::system::serialization::json {

namespace {

// Indexed by the SensorType value.
const char* const kSensorTypeNames[] = {"bumper",       "cliff",       "sonar",
                                        "depth_camera", "wall_sensor", "magnetic_tape_detector"};
constexpr int kSensorTypeCount = static_cast<int>(std::size(kSensorTypeNames));
const char* const kUnknownSensorTypeName = "unknown";

}  // namespace

Json::Value Serializer<vexa::core::SensorType>::serialize(const vexa::core::SensorType& value) {
    const int index = static_cast<int>(value);
    return Json::Value(index >= 0 && index < kSensorTypeCount ? kSensorTypeNames[index]
                                                              : kUnknownSensorTypeName);
}

vexa::core::SensorType Serializer<vexa::core::SensorType>::deserialize(const Json::Value& value) {
    if (!value.isString()) {
        return vexa::core::SensorTypeUnknown;
    }
    const std::string name = value.asString();
    for (int index = 0; index < kSensorTypeCount; ++index) {
        if (name == kSensorTypeNames[index]) {
            return static_cast<vexa::core::SensorType>(index);
        }
    }
    return vexa::core::SensorTypeUnknown;
}

}  // namespace vexa::system::serialization::json
