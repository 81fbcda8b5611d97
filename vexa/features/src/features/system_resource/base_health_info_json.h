// JSON forms of the health report. The optional flags are written only when set and read only
// when present, so an unreported condition stays distinct from a reported false.
#pragma once

#include "features/system_resource/base_health_info.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// Every member is written. A missing "componentErrorType" or "componentErrorDeviceId" reads -1
// (not reported); any other missing member reads zero, "component" included.
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::BaseError);
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::BaseHealthInfo);

}  // namespace vexa::system::serialization::json
