/*
 * Describes each auxiliary localisation report as a JSON object with one key per member, each key
 * named as its member and listed in member order. The event's free-form data is given
 * JsonValueForm, so any JSON value is kept as it is.
 */
#include "service/auxiliary_localization_info_json.h"

#include "core/pose_variants_json.h"
#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::service::AuxiliaryHealthInfo, health) {
    field("error_level", health.error_level);
    field("message", health.message);
}

VEXA_JSON_RECORD(vexa::service::AuxiliaryEventInfo, event) {
    field("type", event.type);
    field("data", event.data, JsonValueForm());
}

VEXA_JSON_RECORD(vexa::service::AuxiliaryLocationInfo, location) {
    field("current_pose", location.current_pose);
    field("quality", location.quality);
    field("has_event", location.has_event);
    field("pose_type", location.pose_type);
}

}  // namespace vexa::system::serialization::json
