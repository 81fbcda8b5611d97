#include "vexa/robot_platforms/detail/velmaris_tcp_response_json.h"

#include <utility>

#include <json/value.h>

namespace vexa::robot_platforms::detail {
namespace {

// Both readers: the response with its id, or an empty pointer; the caller fills in the body.
boost::shared_ptr<VelmarisTcpResponse> response_without_body(const Json::Value& value) {
    const Json::Value& requestId = value["request_id"];
    const Json::Value& result = value["result"];
    if (requestId.isNull() || result.isNull()) {
        return boost::shared_ptr<VelmarisTcpResponse>();
    }
    const boost::shared_ptr<VelmarisTcpResponse> response(new VelmarisTcpResponse());
    response->setRequestId(requestId.asUInt());
    return response;
}

}  // namespace

boost::shared_ptr<VelmarisTcpResponse> take_response(Json::Value&& reply) {
    const boost::shared_ptr<VelmarisTcpResponse> response = response_without_body(reply);
    if (response) {
        response->setBody(std::move(reply["result"]));
    }
    return response;
}

}  // namespace vexa::robot_platforms::detail

namespace vexa::system::serialization::json {

using robot_platforms::detail::VelmarisTcpResponse;

Json::Value Serializer<boost::shared_ptr<VelmarisTcpResponse>>::serialize(
    const boost::shared_ptr<VelmarisTcpResponse>& response) {
    Json::Value object(Json::objectValue);
    object["request_id"] = Json::UInt(response->getRequestId());
    object["result"] = response->getBody();
    return object;
}

// Throws Json::LogicError when the value is no object or "request_id" is no unsigned 32-bit
// integer.
boost::shared_ptr<VelmarisTcpResponse>
Serializer<boost::shared_ptr<VelmarisTcpResponse>>::deserialize(const Json::Value& value) {
    const boost::shared_ptr<VelmarisTcpResponse> response =
        robot_platforms::detail::response_without_body(value);
    if (response) {
        response->setBody(value["result"]);
    }
    return response;
}

}  // namespace vexa::system::serialization::json
