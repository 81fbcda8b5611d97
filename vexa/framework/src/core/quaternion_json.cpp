/*
 * Binds a quaternion's JSON record to its four components x, y, z and w, read and written through
 * the mutable accessors.
 */
#include "core/quaternion_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::core::Quaternion, quaternion) {
    field("x", quaternion.x());
    field("y", quaternion.y());
    field("z", quaternion.z());
    field("w", quaternion.w());
}

}  // namespace vexa::system::serialization::json
