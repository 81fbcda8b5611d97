#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

#include <cstring>
#include <stdexcept>

#include "system/util/log_scope.h"
#include "system/util/string_utils.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

static vexa::system::util::LogScope s_logger("vexa.robot_platforms.detail.VelmarisErrorHandler");

namespace vexa::robot_platforms::detail {
namespace {

template <class Exception>
[[noreturn]] void raise(const char* message) {
    throw Exception(message);
}

struct PlatformCode {
    int value;
    const char* message;
    void (*raise)(const char* message);
};

// Each platform value and the exception it surfaces as; any value not listed is a connection
// failure.
const PlatformCode kPlatformCodes[] = {
    {velmaris::connection_timeout, "connection timeout", &raise<ConnectionTimeOutException>},
    {velmaris::already_connected, "already connected", &raise<AlreadyConnectedException>},
    {velmaris::connection_lost, "connection lost", &raise<ConnectionLostException>},
    {velmaris::unauthorized_request, "unauthorized request", &raise<UnauthorizedRequestException>},
    {velmaris::request_timeout, "request timeout", &raise<RequestTimeOutException>},
    {velmaris::path_find_fail, "path find fail", &raise<PathFindFailException>},
    {velmaris::unsupported_command, "unsupported command", &raise<UnsupportedCommandException>},
    {velmaris::connection_fail, "connection fail", &raise<ConnectionFailException>},
    {velmaris::parse_invalid, "parse invalid", &raise<ParseInvalidException>},
    {velmaris::invalid_arguments, "invalid arguments", &raise<InvalidArgumentsException>},
    {velmaris::out_of_resource, "out of resource", &raise<OutOfResourceException>},
    {velmaris::operation_fail, "operation fail", &raise<OperationFailException>},
    {velmaris::http_bad_request, "bad request", &raise<HttpBadRequestException>},
    {velmaris::http_unauthorized, "unauthorized", &raise<HttpUnauthorizedException>},
    {velmaris::http_forbidden, "forbidden", &raise<HttpForbiddenException>},
    {velmaris::http_not_found, "not found", &raise<HttpNotFoundException>},
    {velmaris::http_internal_server_error, "internal server error",
     &raise<HttpInternalServerErrorException>},
    {velmaris::http_gateway_timeout, "gateway timeout", &raise<HttpGatewayTimeoutException>},
};

// A category of another object that also calls itself "velmaris" (a second copy of the
// category in another module) counts as the platform's.
bool is_platform_category(const boost::system::error_category& category) {
    const boost::system::error_category& platform = velmaris::error_category();
    if (category == platform) {
        return true;
    }
    const char* name = category.name();
    const char* platformName = platform.name();
    return name != nullptr && platformName != nullptr && std::strcmp(name, platformName) == 0;
}

[[noreturn]] void raise_platform_code(int value) {
    for (const PlatformCode& code : kPlatformCodes) {
        if (code.value == value) {
            code.raise(code.message);
        }
    }
    throw ConnectionFailException("connection failure");
}

// Socket and stream failures arrive in the system's or the I/O library's categories.
[[noreturn]] void raise_foreign_code(const boost::system::error_code& ec) {
    namespace errc = boost::system::errc;
    if (ec == errc::connection_reset || ec == errc::connection_aborted) {
        throw ConnectionLostException("connection lost");
    }
    if (ec == errc::timed_out) {
        throw ConnectionTimeOutException("connection timeout");
    }
    const std::string message = ec.message();
    std::wstring wide;
    std::string utf8;
    if (system::util::acp_to_wcs(wide, message.c_str(), message.size())) {
        system::util::wcs_to_utf8(utf8, wide);
    }
    s_logger.warn_out("Unknown error, value:%d, message: %s", ec.value(), utf8.c_str());
    throw ConnectionFailException(message);
}

}  // namespace

void VelmarisErrorHandler::handle(const boost::system::error_code& ec) {
    if (ec.value() == 0) {
        return;
    }
    if (is_platform_category(ec.category())) {
        raise_platform_code(ec.value());
    }
    raise_foreign_code(ec);
}

void VelmarisErrorHandler::timeout() {
    raise_platform_code(velmaris::connection_timeout);
}

void VelmarisErrorHandler::request_timeout() {
    raise_platform_code(velmaris::request_timeout);
}

void VelmarisErrorHandler::bad_request() {
    raise_platform_code(velmaris::http_bad_request);
}

void VelmarisErrorHandler::bad_response() {
    raise_platform_code(velmaris::parse_invalid);
}

void VelmarisErrorHandler::error(const std::string& /*code*/, const std::string& message) {
    throw std::runtime_error(message);
}

}  // namespace vexa::robot_platforms::detail
