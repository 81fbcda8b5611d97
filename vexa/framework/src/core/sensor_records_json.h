// JSON forms of the sensor-mask, sensor summary, shutdown schedule, charge control and IMU test
// records, and of the mask permanency (a bare name: "Once", "Always", "Unknown").
#pragma once

#include "core/sensor_records.h"
#include "core/sensor_type.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// Any other value is written "Unknown"; a non-string or another name reads -1.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::SensorMaskDataPermanencyType);
// Missing members read as zero (an id of 0, not the constructor's -1); the enumerations of
// SensorBriefInfo read -1 when missing.
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::DisabledSensorMaskData);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::SensorMaskCtrlData);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::SensorBriefInfo);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::OstrivanShutdownParam);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::SetChargeControl);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::GetChargeControlStatus);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::ImuTreshTestData);
VEXA_DECLARE_JSON_SERIALIZER(vexa::core::IMURawADCData);

}  // namespace vexa::system::serialization::json
