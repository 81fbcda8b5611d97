/*
 * Maps the old impact-sensor kind numbers to SensorType through one table. The table is indexed by
 * kind in the forward direction and searched linearly in the reverse.
 */
#include "core/sensor_type.h"

#include <iterator>

namespace vexa::core {
namespace {

// Index: the old kind number.
const SensorType kSensorTypeOfDeprecatedKind[] = {
    SensorTypeBumper,
    SensorTypeCliff,
    SensorTypeSonar,
    SensorTypeWallSensor,
};

}  // namespace

SensorType deprecatedImpactSensorKindIntValueToCoreSensorType(int kind) {
    // Checks the range before indexing, since -1 or 4 would read outside the four-entry table.
    if (kind < 0 || kind >= static_cast<int>(std::size(kSensorTypeOfDeprecatedKind))) {
        return SensorTypeUnknown;
    }
    return kSensorTypeOfDeprecatedKind[kind];
}

int coreSensorTypeToDeprecatedImpactSensorKindIntValue(SensorType type) {
    // Linear scan; the table holds no duplicates, so the match is unique. For example,
    // SensorTypeWallSensor (4) gives kind 3.
    for (int kind = 0; kind < static_cast<int>(std::size(kSensorTypeOfDeprecatedKind)); ++kind) {
        if (kSensorTypeOfDeprecatedKind[kind] == type) {
            return kind;
        }
    }
    return -1;
}

}  // namespace vexa::core
