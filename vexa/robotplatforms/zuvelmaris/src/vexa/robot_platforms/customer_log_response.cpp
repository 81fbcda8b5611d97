/*
 * Builds the customer-log reply envelopes in a local value and swaps it into out at the end, so
 * out's old content is discarded and out stays untouched if building throws.
 */
#include "vexa/robot_platforms/customer_log_response.h"

#include <json/value.h>

#include "vexa/robot_platforms/customer_log_message_json.h"

namespace vexa::robot_platforms::customer_log_response {

void error(const std::string& code, const std::string& message, Json::Value& out) {
    Json::Value envelope(Json::objectValue);
    envelope["result"] = "error";
    envelope["error"]["code"] = code;
    envelope["error"]["message"] = message;
    out.swap(envelope);
}

void response(customer_log_message::ResultCode code, Json::Value& payload, Json::Value& out) {
    Json::Value envelope;
    // The plain success envelope is built first, so a code outside the table throws before payload
    // or out is touched.
    response(code, envelope);
    // Swapping leaves payload null, as the header promises, and avoids copying the payload's tree.
    envelope["response"].swap(payload);
    out.swap(envelope);
}

void response(customer_log_message::ResultCode code, Json::Value& out) {
    Json::Value envelope(Json::objectValue);
    envelope["result"] = "success";
    envelope["resultCode"] =
        system::serialization::json::Serializer<customer_log_message::ResultCode>::serialize(code);
    out.swap(envelope);
}

}  // namespace vexa::robot_platforms::customer_log_response
