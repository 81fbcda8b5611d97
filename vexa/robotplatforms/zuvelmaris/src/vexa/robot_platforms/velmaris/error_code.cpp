#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::velmaris {
namespace {

const velmaris_error_category velmaris_error_category_;

}  // namespace

const char* velmaris_error_category::name() const noexcept {
    return "velmaris";
}

// Only the codes the first controllers reported have texts; peers match on these exact words
// (note the two spellings of the time-outs).
std::string velmaris_error_category::message(int value) const {
    switch (value) {
        case connection_timeout:
            return "Request timeout";
        case already_connected:
            return "Already connected";
        case connection_lost:
            return "Connection Lost";
        case unauthorized_request:
            return "Unauthorized Request";
        case request_timeout:
            return "Request Timeout";
        case path_find_fail:
            return "Path Find Fail";
        case unsupported_command:
            return "Unsupported Command";
        default:
            return "Unknown";
    }
}

const boost::system::error_category& error_category() {
    return velmaris_error_category_;
}

}  // namespace vexa::robot_platforms::velmaris
