/*
 * Converts Metadata to and from JSON by handing its dictionary to the generic dictionary form, so
 * the handling of empty maps and non-string members comes from that form.
 */
#include "core/metadata_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

Json::Value Serializer<vexa::core::Metadata>::serialize(const vexa::core::Metadata& value) {
    return JsonForm<vexa::core::Metadata::Dictionary>::write(value.dict());
}

vexa::core::Metadata Serializer<vexa::core::Metadata>::deserialize(const Json::Value& value) {
    vexa::core::Metadata metadata;
    metadata.dict() = JsonForm<vexa::core::Metadata::Dictionary>::read(value);
    return metadata;
}

}  // namespace vexa::system::serialization::json
