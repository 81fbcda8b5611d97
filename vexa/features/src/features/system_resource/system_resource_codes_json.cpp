#include "features/system_resource/system_resource_codes_json.h"

#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

// A code alone in an object: the record's one field is the value itself.
VEXA_JSON_RECORD(vexa::features::system_resource::RestartMode, mode) {
    field("restartMode", mode, JsonEnumNumberForm<vexa::features::system_resource::RestartMode>());
}

VEXA_JSON_RECORD(vexa::features::system_resource::CalibrationType, type) {
    field("calibration_type", type,
          JsonEnumNumberForm<vexa::features::system_resource::CalibrationType>());
}

}  // namespace vexa::system::serialization::json
