#include "vexa/robot_platforms/detail/velmaris_tcp_response_json.h"

#include <json/value.h>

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
    const Json::Value& requestId = value["request_id"];
    const Json::Value& result = value["result"];
    if (requestId.isNull() || result.isNull()) {
        return boost::shared_ptr<VelmarisTcpResponse>();
    }
    const boost::shared_ptr<VelmarisTcpResponse> response(new VelmarisTcpResponse());
    response->setRequestId(requestId.asUInt());
    response->setBody(result);
    return response;
}

}  // namespace vexa::system::serialization::json
