/*
 * Binds each sensor record to a JSON object and the mask permanency to a bare string. Inside each
 * VEXA_JSON_RECORD body, every field call pairs a member name with a struct field. The permanency
 * goes through the kPermanencyNames table, with -1 as its lenient fallback.
 */
#include "core/sensor_records_json.h"

#include "core/sensor_type_json.h"
#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using vexa::core::SensorMaskDataPermanencyType;

namespace {

// The only two values with names. Every other value falls to the lenient pair given with
// VEXA_JSON_ENUM_NAMES.
constexpr JsonEnumName<SensorMaskDataPermanencyType> kPermanencyNames[] = {
    {vexa::core::SensorMaskDataPermanencyOnce, "Once"},
    {vexa::core::SensorMaskDataPermanencyAlways, "Always"},
};
// -1 is not an enumerator of SensorMaskDataPermanencyType, so it needs a cast. It equals the value
// SensorBriefInfo starts with.
constexpr SensorMaskDataPermanencyType kUnknownPermanency =
    static_cast<SensorMaskDataPermanencyType>(-1);

}  // namespace

// The lenient pair keeps unnamed input from failing: its value and name stand in for anything
// outside kPermanencyNames.
VEXA_JSON_ENUM_NAMES(SensorMaskDataPermanencyType, kPermanencyNames,
                     JsonLenientNames(kUnknownPermanency, "Unknown"));

// Member names match the struct field names one for one, as in every record below.
VEXA_JSON_RECORD(vexa::core::DisabledSensorMaskData, mask) {
    field("id", mask.id);
    field("isAlways", mask.isAlways);
}

VEXA_JSON_RECORD(vexa::core::SensorMaskCtrlData, mask) {
    field("id", mask.id);
    field("isAlways", mask.isAlways);
    field("isEnabled", mask.isEnabled);
}

// type goes through the SensorType names of sensor_type_json and maskPermanencyType through the
// names above, so both appear as strings, not numbers.
VEXA_JSON_RECORD(vexa::core::SensorBriefInfo, info) {
    field("id", info.id);
    field("type", info.type);
    field("isEnabled", info.isEnabled);
    field("maskPermanencyType", info.maskPermanencyType);
}

VEXA_JSON_RECORD(vexa::core::OstrivanShutdownParam, schedule) {
    field("restartTimeIntervalMinute", schedule.restartTimeIntervalMinute);
    field("shutdownTimeIntervalMinute", schedule.shutdownTimeIntervalMinute);
    field("resetShutdownRestartTimeInterval", schedule.resetShutdownRestartTimeInterval);
}

VEXA_JSON_RECORD(vexa::core::SetChargeControl, control) {
    field("chargeControl", control.chargeControl);
}

VEXA_JSON_RECORD(vexa::core::GetChargeControlStatus, status) {
    field("chargeControlStatus", status.chargeControlStatus);
}

// The snake-case member names follow the struct. thresh and time_stamp are unsigned integers; the
// rest are floats.
VEXA_JSON_RECORD(vexa::core::ImuTreshTestData, test) {
    field("check_cov_roll", test.check_cov_roll);
    field("check_cov_pitch", test.check_cov_pitch);
    field("check_cov_yaw", test.check_cov_yaw);
    field("gyro_cov_roll", test.gyro_cov_roll);
    field("gyro_cov_pitch", test.gyro_cov_pitch);
    field("gyro_cov_yaw", test.gyro_cov_yaw);
    field("thresh", test.thresh);
    field("sum_yaw", test.sum_yaw);
    field("time_stamp", test.time_stamp);
}

VEXA_JSON_RECORD(vexa::core::IMURawADCData, sample) {
    field("acc_x", sample.acc_x);
    field("acc_y", sample.acc_y);
    field("acc_z", sample.acc_z);
    field("gyro_x", sample.gyro_x);
    field("gyro_y", sample.gyro_y);
    field("gyro_z", sample.gyro_z);
    field("comp_x", sample.comp_x);
    field("comp_y", sample.comp_y);
    field("comp_z", sample.comp_z);
    field("timestamp", sample.timestamp);
}

}  // namespace vexa::system::serialization::json
