/*
 * Maps the health report and its error entries to JSON through field lists. BaseHealthInfo's list
 * drives both directions directly, while BaseError's list is used by a hand-written writer and
 * reader. That reader puts the two component details back to -1 when their keys are absent.
 */
#include "features/system_resource/base_health_info_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using vexa::features::system_resource::BaseError;
using vexa::features::system_resource::BaseHealthInfo;

// Only the field list: the writer below writes from it and the reader starts from it.
VEXA_JSON_RECORD_FIELDS(BaseError, error) {
    field("id", error.id);
    field("errorCode", error.errorCode);
    field("level", error.level);
    field("component", error.component);
    field("componentErrorCode", error.componentErrorCode);
    field("message", error.message);
    field("componentErrorType", error.componentErrorType);
    field("componentErrorDeviceId", error.componentErrorDeviceId);
}

Json::Value Serializer<BaseError>::serialize(const BaseError& value) {
    return write_json_record(value);
}

// Older robots leave out the two component details; their absence, unlike a missing
// "component", means "not reported" and keeps -1.
BaseError Serializer<BaseError>::deserialize(const Json::Value& value) {
    BaseError error = read_json_record<BaseError>(value);
    // A default entry supplies the -1 markers, so they are defined in one place; e.g. {"id": 3}
    // reads id 3, component 0 and both details -1.
    const BaseError unreported;
    if (!value.isMember("componentErrorType")) {
        error.componentErrorType = unreported.componentErrorType;
    }
    if (!value.isMember("componentErrorDeviceId")) {
        error.componentErrorDeviceId = unreported.componentErrorDeviceId;
    }
    return error;
}

VEXA_JSON_RECORD(BaseHealthInfo, health) {
    field("hasWarning", health.hasWarning);
    field("hasError", health.hasError);
    field("hasFatal", health.hasFatal);
    field("baseError", health.baseError);
    field("hasSystemEmergencyStop", health.hasSystemEmergencyStop);
    field("hasLidarDisconnected", health.hasLidarDisconnected);
    field("hasTvqDisconnected", health.hasTvqDisconnected);
    field("hasDepthCameraDisconnected", health.hasDepthCameraDisconnected);
}

}  // namespace vexa::system::serialization::json
