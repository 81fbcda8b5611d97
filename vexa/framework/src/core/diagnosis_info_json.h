// JSON forms of the diagnosis-information records. Lists are always written as arrays; a list
// member holding an object with members throws the library's logic error when read.
#pragma once

#include "core/diagnosis_info.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::core::DiagnosisInfoScanData);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::DiagnosisInfoDepthCamScanData);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::DiagnosisInfoLidarScan);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::DiagnosisInfoDepthCameraScan);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::DiagnosisInfoSensor);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::DiagnosisInfoInternalSystemEvent);
// Areas read in either rectangle form ({"x", "y", "width", "height"} or the corner form).
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::DiagnosisInfoMapDiscrepancy);

}  // namespace vexa::system::serialization::json
