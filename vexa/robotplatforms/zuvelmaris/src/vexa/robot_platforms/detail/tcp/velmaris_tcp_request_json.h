// The JSON form of a line-protocol request: {"command": ..., "args": ...}. The connection adds
// "request_id" when it writes the frame.
#pragma once

#include <boost/shared_ptr.hpp>

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_request.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(boost::shared_ptr<vexa::robot_platforms::detail::VelmarisTcpRequest>);

}  // namespace vexa::system::serialization::json
