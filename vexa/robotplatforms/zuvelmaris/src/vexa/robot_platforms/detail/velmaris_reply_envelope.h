// The reply envelope of the controller's diagnosis and customer-log services:
// {"result": "success", ...} carries the payload, {"result": "error", "error": {"code",
// "message"}} a refusal. Both services unwrap their replies here, so they fail alike.
#pragma once

namespace Json {
class Value;
}

namespace vexa::robot_platforms::detail {

// Returns `reply` when it is a success envelope. An error envelope throws std::runtime_error with
// the service's message; any other shape (no "result" text, an "error" without its two texts, a
// "result" other than "success" and "error") throws ParseInvalidException "parse invalid".
const Json::Value& checked_success_envelope(const Json::Value& reply);

}  // namespace vexa::robot_platforms::detail
