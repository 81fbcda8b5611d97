#include "message/subscription_options_json.h"

#include <iterator>
#include <stdexcept>

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

namespace {

using vexa::message::SubscriptionQos;

// Indexed by the SubscriptionQos value.
const char* const kQosNames[] = {"at_most_once", "at_least_once", "exact_once", "resumable_mode"};

std::invalid_argument invalid_qos() {
    return std::invalid_argument("Invalid argument for qos");
}

struct QosForm {
    static Json::Value write(SubscriptionQos qos) {
        return Serializer<SubscriptionQos>::serialize(qos);
    }
    static SubscriptionQos read(const Json::Value& json) {
        return Serializer<SubscriptionQos>::deserialize(json);
    }
};

}  // namespace

Json::Value Serializer<SubscriptionQos>::serialize(const SubscriptionQos& value) {
    const auto index = static_cast<uint32_t>(value);
    if (index >= std::size(kQosNames)) {
        throw invalid_qos();
    }
    return Json::Value(kQosNames[index]);
}

SubscriptionQos Serializer<SubscriptionQos>::deserialize(const Json::Value& value) {
    if (value.isString()) {
        const std::string name = value.asString();
        for (std::size_t index = 0; index < std::size(kQosNames); ++index) {
            if (name == kQosNames[index]) {
                return static_cast<SubscriptionQos>(index);
            }
        }
    }
    throw invalid_qos();
}

VEXA_JSON_RECORD(vexa::message::SubscriptionOptions, options) {
    field("qos", options.qos, QosForm());
    field("timeoutInSeconds", options.timeoutInSeconds);
}

}  // namespace vexa::system::serialization::json
