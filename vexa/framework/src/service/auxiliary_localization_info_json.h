// JSON forms of the auxiliary localisation reports; an event's "data" travels unchanged.
#pragma once

#include "service/auxiliary_localization_info.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::service::AuxiliaryHealthInfo);
VEXA_DECLARE_JSON_SERIALIZER(vexa::service::AuxiliaryEventInfo);
VEXA_DECLARE_JSON_SERIALIZER(vexa::service::AuxiliaryLocationInfo);

}  // namespace vexa::system::serialization::json
