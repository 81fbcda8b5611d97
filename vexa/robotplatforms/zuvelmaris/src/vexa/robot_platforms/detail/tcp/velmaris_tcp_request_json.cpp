/*
 * Converts a shared VelmarisTcpRequest to and from its {"command", "args"} JSON object; request_id
 * is part of neither form.
 */
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_request_json.h"

#include <json/value.h>

namespace vexa::system::serialization::json {

using robot_platforms::detail::VelmarisTcpRequest;

Json::Value Serializer<boost::shared_ptr<VelmarisTcpRequest>>::serialize(
    const boost::shared_ptr<VelmarisTcpRequest>& request) {
    // The request is dereferenced without a check, so callers must pass a non-null pointer.
    Json::Value object(Json::objectValue);
    object["command"] = request->getCommand();
    object["args"] = request->getArguments();
    return object;
}

boost::shared_ptr<VelmarisTcpRequest>
Serializer<boost::shared_ptr<VelmarisTcpRequest>>::deserialize(const Json::Value& value) {
    const boost::shared_ptr<VelmarisTcpRequest> request(
        new VelmarisTcpRequest(value["command"].asString()));
    // "args" is copied as it stands, so a missing member leaves the arguments null.
    request->setArguments(value["args"]);
    return request;
}

}  // namespace vexa::system::serialization::json
