// JSON forms of the power state. The enumerations travel as names; a value outside a table is
// written "unknown", and a non-string or an unlisted name (matched exactly) reads 0.
#pragma once

#include "features/system_resource/power_status.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// "unknown", "on_dock", "not_on_dock".
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::DockingStatus);
// "unknown", "awake", "waking_up", "asleep".
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::SleepMode);
// "unknown", "starting", "running", "restarting", "shutingdown" (spelled as the robot spells
// it), "error".
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::PowerStage);
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::PowerStatus);

}  // namespace vexa::system::serialization::json
