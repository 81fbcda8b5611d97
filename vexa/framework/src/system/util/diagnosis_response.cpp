/*
 * Builds the two JSON reply envelopes of the diagnosis commands.
 */
#include "system/util/diagnosis_response.h"

#include <json/value.h>

namespace vexa::system::util::diagnosis_response {

Json::Value ok(const Json::Value& response) {
    // Builds on ok(), so both success forms share the same "result" member.
    Json::Value reply = ok();
    reply["response"] = response;
    return reply;
}

Json::Value ok() {
    Json::Value reply(Json::objectValue);
    reply["result"] = "success";
    return reply;
}

Json::Value error(const std::string& code, const std::string& message) {
    Json::Value reply(Json::objectValue);
    reply["result"] = "error";
    // Indexing the missing "error" member creates it as an object, which then takes both keys.
    reply["error"]["code"] = code;
    reply["error"]["message"] = message;
    return reply;
}

}  // namespace vexa::system::util::diagnosis_response
