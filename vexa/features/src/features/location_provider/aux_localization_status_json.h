// JSON form of an auxiliary localisation status: {"source", "enableMapUpdate", "isSupported",
// "secondsSinceLastReport"}.
#pragma once

#include "features/location_provider/aux_localization_status.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::location_provider::AuxLocalizationStatus);

}  // namespace vexa::system::serialization::json
