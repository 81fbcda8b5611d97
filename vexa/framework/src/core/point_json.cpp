/*
 * Binds a point's JSON record to the two members x and y, through its float reference accessors
 * for both reading and writing.
 */
#include "core/point_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::core::Point, point) {
    field("x", point.x());
    field("y", point.y());
}

}  // namespace vexa::system::serialization::json
