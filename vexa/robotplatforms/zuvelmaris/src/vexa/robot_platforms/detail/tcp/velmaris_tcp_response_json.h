// The JSON form of a line-protocol reply: {"request_id": unsigned, "result": any}. Reading gives an
// empty pointer when either member is missing or null.
#pragma once

#include <boost/shared_ptr.hpp>

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_response.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(boost::shared_ptr<vexa::robot_platforms::detail::VelmarisTcpResponse>);

}  // namespace vexa::system::serialization::json

namespace vexa::robot_platforms::detail {

// Reads a reply as the serializer does, but moves its "result" into the response instead of
// copying it: a reply may be large, and the parsed text is not needed afterwards.
boost::shared_ptr<VelmarisTcpResponse> take_response(Json::Value&& reply);

}  // namespace vexa::robot_platforms::detail
