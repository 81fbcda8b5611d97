/*
 * Binds each field of a private configuration item to its JSON member: the group as a number, the
 * id as text and the configuration document unchanged.
 */
#include "features/system_resource/velmaris_private_config_json.h"

#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::features::system_resource::VelmarisPrivateConfig, item) {
    field("type", item.type,
          JsonEnumNumberForm<vexa::features::system_resource::PrivateConfigType>());
    field("id", item.id);
    field("config", item.config, JsonValueForm());
}

}  // namespace vexa::system::serialization::json
