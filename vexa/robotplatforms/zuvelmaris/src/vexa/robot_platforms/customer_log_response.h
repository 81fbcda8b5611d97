// Builders of the customer-log service's reply envelope, the exact replies that
// VelmarisCustomerLogProvider unwraps. Each replaces the whole content of `out`.
#pragma once

#include <string>

#include "vexa/robot_platforms/customer_log_message.h"

namespace Json {
class Value;
}

namespace vexa::robot_platforms::customer_log_response {

// {"result": "error", "error": {"code": code, "message": message}}.
void error(const std::string& code, const std::string& message, Json::Value& out);
// {"result": "success", "resultCode": name, "response": payload}; `payload` is moved in and left
// null. Throws std::runtime_error "invalid ResultCode" for a code outside the table.
void response(customer_log_message::ResultCode code, Json::Value& payload, Json::Value& out);
// The same without "response".
void response(customer_log_message::ResultCode code, Json::Value& out);

}  // namespace vexa::robot_platforms::customer_log_response
