// JSON form of an internal event: {"internal_event": code, "args": the arguments unchanged}.
#pragma once

#include "features/internal_event_message.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::features::InternalEventMessage);

}  // namespace vexa::system::serialization::json
