// JSON form of the network properties: {"networkstatus": {name: value, ...}}, with null in place
// of the object when there are none.
#pragma once

#include "features/system_resource/network_status.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// Values read as text whatever their JSON kind (numbers and booleans included).
VEXA_DECLARE_JSON_SERIALIZER(vexa::features::system_resource::NetworkStatus);

}  // namespace vexa::system::serialization::json
