// JSON forms of the restart mode ({"restartMode": n}) and the calibration type
// ({"calibration_type": n}) as the robot takes them in requests.
#pragma once

#include "features/system_resource/system_resource_codes.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::RestartMode);
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::CalibrationType);

}  // namespace vexa::system::serialization::json
