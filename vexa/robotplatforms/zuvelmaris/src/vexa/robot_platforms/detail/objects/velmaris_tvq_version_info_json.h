// JSON form of VelmarisTvqVersionInfo on the line protocol: {"timestamp", "tvq_version"}, the
// timestamp a plain unsigned 32-bit number.
#pragma once

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/detail/objects/velmaris_tvq_version_info.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::robot_platforms::detail::objects::VelmarisTvqVersionInfo);

}  // namespace vexa::system::serialization::json
