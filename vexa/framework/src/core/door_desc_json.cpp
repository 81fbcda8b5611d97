/*
 * A door maps to {"start", "end", "type"}: both endpoints in the Eigen vector form and the type
 * code as a plain integer.
 */
#include "core/door_desc_json.h"

#include "system/serialization/eigen_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::core::DoorDesc, door) {
    field("start", door.start);
    field("end", door.end);
    field("type", door.type);
}

}  // namespace vexa::system::serialization::json
