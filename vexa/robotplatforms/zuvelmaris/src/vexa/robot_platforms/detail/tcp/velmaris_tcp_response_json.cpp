#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_response_json.h"

#include <utility>

#include <json/value.h>

namespace vexa::robot_platforms::detail {
namespace {

// Both readers: the response with its id, or an empty pointer; the caller fills in the body.
// A fractional or truth-value id names no request: it gives an empty pointer, rather than being
// cut to the id of a request it may not answer.
boost::shared_ptr<VelmarisTcpResponse> response_without_body(const Json::Value& value) {
    const Json::Value& requestId = value["request_id"];
    const Json::Value& result = value["result"];
    const bool fractional = requestId.isDouble() && !requestId.isIntegral();
    if (requestId.isNull() || requestId.isBool() || fractional || result.isNull()) {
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

// Throws Json::LogicError when the value is no object or "request_id" is a text or a number
// outside the unsigned 32-bit range; a fractional or truth-value id gives an empty pointer.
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
