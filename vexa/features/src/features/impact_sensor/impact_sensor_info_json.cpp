/*
 * Converts sensor descriptions, single readings and id-keyed reading maps to and from JSON.
 * Descriptions go through the record visitor for their four plain members. serialize and
 * deserialize then handle the sensor kind by hand, because it travels twice: as the deprecated
 * numeric kind and as coreSensorType. Readings are a two-member record. The map form turns each
 * int key into a decimal string and back.
 */
#include "features/impact_sensor/impact_sensor_info_json.h"

#include <string>

#include <json/value.h>

#include "core/pose_json.h"
#include "core/sensor_type_json.h"
#include "system/serialization/json_record.h"
#include "system/util/string_utils.h"

namespace vexa::system::serialization::json {

using vexa::features::impact_sensor::ImpactSensorInfo;
using vexa::features::impact_sensor::ImpactSensorValue;
using SensorValues = std::map<int, ImpactSensorValue>;

// The members every sensor description carries; the kind is added by hand below.
template <>
struct JsonRecordFields<ImpactSensorInfo> {
    template <typename Record, typename Field>
    static void visit(Record& info, Field& field) {
        // The same field list drives write_json_record and read_json_record, so a member added
        // here changes both directions at once.
        field("id", info.id());
        field("pose", info.pose());
        field("type", info.type());
        field("refreshFreq", info.refreshFreq());
    }
};

Json::Value Serializer<ImpactSensorInfo>::serialize(const ImpactSensorInfo& value) {
    Json::Value result = write_json_record(value);
    // Both the deprecated number and the current form are written, so readers of either member
    // keep working. When both are present, deserialize below prefers coreSensorType.
    result["kind"] =
        vexa::core::coreSensorTypeToDeprecatedImpactSensorKindIntValue(value.coreSensorType());
    result["coreSensorType"] =
        Serializer<vexa::core::SensorType>::serialize(value.coreSensorType());
    return result;
}

ImpactSensorInfo Serializer<ImpactSensorInfo>::deserialize(const Json::Value& value) {
    ImpactSensorInfo info = read_json_record<ImpactSensorInfo>(value);
    // Fallback example: {"type": 5} with neither member reads as a sonar, and {"type": 0} reads as
    // a bumper.
    if (value.isMember("coreSensorType")) {
        info.coreSensorType() =
            Serializer<vexa::core::SensorType>::deserialize(value["coreSensorType"]);
    } else if (value.isMember("kind")) {
        info.coreSensorType() =
            vexa::core::deprecatedImpactSensorKindIntValueToCoreSensorType(value["kind"].asInt());
    } else {
        // Peers that predate both members: bumpers report type 0, everything else was a sonar.
        info.coreSensorType() =
            info.type() != 0 ? vexa::core::SensorTypeSonar : vexa::core::SensorTypeBumper;
    }
    return info;
}

VEXA_JSON_RECORD(ImpactSensorValue, reading) {
    field("time", reading.time());
    field("value", reading.value());
}

Json::Value Serializer<SensorValues>::serialize(const SensorValues& value) {
    Json::Value result;
    // JSON member names must be strings, so each key is written in decimal; reading id 7 writes
    // member "7".
    for (const auto& [id, reading] : value) {
        result[vexa::system::util::to_string(id)] =
            Serializer<ImpactSensorValue>::serialize(reading);
    }
    return result;
}

SensorValues Serializer<SensorValues>::deserialize(const Json::Value& value) {
    SensorValues values;
    if (!value.isObject()) {
        return values;
    }
    for (Json::Value::const_iterator it = value.begin(); it != value.end(); ++it) {
        int id = 0;
        // A name that does not parse in base 10 is dropped rather than failing the whole map, so
        // the other readings still load.
        if (!vexa::system::util::try_parse(it.name(), id, 10)) {
            continue;
        }
        values[id] = Serializer<ImpactSensorValue>::deserialize(*it);
    }
    return values;
}

}  // namespace vexa::system::serialization::json
