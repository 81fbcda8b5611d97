/*
 * Maps an auxiliary localisation status to its four JSON members through one record definition.
 * The source enum travels as its plain number through JsonEnumNumberForm; the other members travel
 * as their own types.
 */
#include "features/location_provider/aux_localization_status_json.h"

#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::features::location_provider::AuxLocalizationStatus, status) {
    field("source", status.source(),
          JsonEnumNumberForm<vexa::features::location_provider::AuxLocalizationSource>());
    field("enableMapUpdate", status.enableMapUpdate());
    field("isSupported", status.isSupported());
    field("secondsSinceLastReport", status.secondsSinceLastReport());
}

}  // namespace vexa::system::serialization::json
