// JSON form of metadata: one string member per entry, in key order; an empty Metadata writes
// null. Numbers and booleans read as their text.
#pragma once

#include "core/metadata.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Metadata);

}  // namespace vexa::system::serialization::json
