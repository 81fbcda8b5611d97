// The JSON form of a line-protocol reply: {"request_id": unsigned, "result": any}. Reading gives an
// empty pointer when either member is missing or null.
#pragma once

#include <boost/shared_ptr.hpp>

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/detail/velmaris_tcp_response.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(boost::shared_ptr<vexa::robot_platforms::detail::VelmarisTcpResponse>);

}  // namespace vexa::system::serialization::json
