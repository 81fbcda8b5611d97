#include "core/action_status_json.h"

#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

// The status travels as the number under "code", so codes the enum does not list are written and
// read back unchanged.
VEXA_JSON_RECORD(vexa::core::ActionStatus, status) {
    field("code", status, JsonEnumNumberForm<vexa::core::ActionStatus>());
}

}  // namespace vexa::system::serialization::json
