// JSON form of a point with uncertainty: {"id", "location", "circular_error_probability",
// "tags"}; "tags" is always written, [] for none.
#pragma once

#include "features/location_provider/point_pdf.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::location_provider::PointPDF);

}  // namespace vexa::system::serialization::json
