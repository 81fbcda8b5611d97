#include "features/system_resource/network_status_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

// One member per property under "networkstatus" (null for none); values read as text.
VEXA_JSON_RECORD(vexa::features::system_resource::NetworkStatus, status) {
    field("networkstatus", status);
}

}  // namespace vexa::system::serialization::json
