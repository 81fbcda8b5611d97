// The envelope of every diagnosis command reply: {"result": "success", "response": ...} or
// {"result": "error", "error": {"code", "message"}}.
#pragma once

#include <string>

namespace Json {
class Value;
}

namespace vexa::system::util::diagnosis_response {

Json::Value ok(const Json::Value& response);
// A success without a "response" member.
Json::Value ok();
Json::Value error(const std::string& code, const std::string& message);

}  // namespace vexa::system::util::diagnosis_response
