/*
 * Registers the two user-defined message records with the JSON serializer, mapping payload, and
 * result for the response, field by field.
 */
#include "vexa/robot_platforms/objects/user_defined_object_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::robot_platforms::objects::RequestUserDefinedObject, request) {
    field("payload", request.payload);
}

VEXA_JSON_RECORD(vexa::robot_platforms::objects::ResponseUserDefinedObject, response) {
    field("payload", response.payload);
    field("result", response.result);
}

}  // namespace vexa::system::serialization::json
