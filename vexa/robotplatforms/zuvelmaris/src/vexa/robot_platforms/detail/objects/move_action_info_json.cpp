#include "vexa/robot_platforms/detail/objects/move_action_info_json.h"

#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::robot_platforms::detail::objects::MoveActionInfo, info) {
    // A plain 32-bit number on the wire, not the decimal text other 64-bit values travel as.
    field("timestamp", info.timestamp, JsonLow32Form());
    field("id", info.id);
    field("action_name", info.actionName);
    field("action_type", info.actionType);
}

}  // namespace vexa::system::serialization::json
