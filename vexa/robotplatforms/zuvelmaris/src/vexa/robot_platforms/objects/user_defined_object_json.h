// JSON forms of the user-defined message exchange: {"payload"} and {"payload", "result"}, the
// payload as a byte-vector string, which must be present.
#pragma once

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/objects/user_defined_object.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::objects::RequestUserDefinedObject);
VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::objects::ResponseUserDefinedObject);

}  // namespace vexa::system::serialization::json
