/*
 * Binds each of the four JSON keys to the matching PointPDF accessor, one field call per key.
 */
#include "features/location_provider/point_pdf_json.h"

#include "core/location_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::features::location_provider::PointPDF, point) {
    field("id", point.id());
    field("location", point.location());
    field("circular_error_probability", point.circular_error_probability());
    field("tags", point.tags());
}

}  // namespace vexa::system::serialization::json
