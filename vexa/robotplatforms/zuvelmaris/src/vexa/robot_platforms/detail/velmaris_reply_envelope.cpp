/*
 * Checks a diagnosis or customer-log reply against the shared envelope and returns the same
 * object, so the caller reads its payload from it.
 */
#include "vexa/robot_platforms/detail/velmaris_reply_envelope.h"

#include <string>

#include <json/value.h>

#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

namespace vexa::robot_platforms::detail {

const Json::Value& checked_success_envelope(const Json::Value& reply) {
    if (!reply.isObject() || !reply["result"].isString()) {
        VelmarisErrorHandler::bad_response();
    }
    const std::string result = reply["result"].asString();
    // Tested before the success comparison, so an error envelope reports the service's own code
    // and message rather than the generic malformed-reply failure.
    if (result == "error") {
        const Json::Value& error = reply["error"];
        if (!error.isObject() || !error["code"].isString() || !error["message"].isString()) {
            VelmarisErrorHandler::bad_response();
        }
        VelmarisErrorHandler::error(error["code"].asString(), error["message"].asString());
    }
    if (result != "success") {
        VelmarisErrorHandler::bad_response();
    }
    return reply;
}

}  // namespace vexa::robot_platforms::detail
