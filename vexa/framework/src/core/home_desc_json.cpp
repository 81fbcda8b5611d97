/*
 * A home description maps to "pose" in the pose form, "length" as a number and "name" as a string.
 */
#include "core/home_desc_json.h"

#include "core/pose_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::core::HomeDesc, home) {
    field("pose", home.pose);
    field("length", home.length);
    field("name", home.name);
}

}  // namespace vexa::system::serialization::json
