#include "vexa/robot_platforms/detail/objects/move_action_info_json.h"

#include "system/serialization/json_record.h"
#include "vexa/robot_platforms/detail/objects/wire_json_forms.h"

namespace vexa::system::serialization::json {

using robot_platforms::detail::objects::JsonUInt32TimestampForm;

VEXA_JSON_RECORD(vexa::robot_platforms::detail::objects::MoveActionInfo, info) {
    field("timestamp", info.timestamp, JsonUInt32TimestampForm());
    field("id", info.id);
    field("action_name", info.actionName);
    field("action_type", info.actionType);
}

}  // namespace vexa::system::serialization::json
