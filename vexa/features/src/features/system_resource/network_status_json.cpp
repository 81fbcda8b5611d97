#include "features/system_resource/network_status_json.h"

#include <json/value.h>

namespace vexa::system::serialization::json {

using vexa::features::system_resource::NetworkStatus;

Json::Value Serializer<NetworkStatus>::serialize(const NetworkStatus& value) {
    Json::Value result;
    Json::Value& properties = result["networkstatus"];  // stays null without properties
    for (const auto& [name, text] : value) {
        properties[name] = text;
    }
    return result;
}

NetworkStatus Serializer<NetworkStatus>::deserialize(const Json::Value& value) {
    const Json::Value& properties = value["networkstatus"];
    NetworkStatus status;
    if (properties.isNull()) {
        return status;
    }
    for (const std::string& name : properties.getMemberNames()) {
        status[name] = properties[name].asString();
    }
    return status;
}

}  // namespace vexa::system::serialization::json
