// The error policy of every awaited platform operation: turns an error code, of the platform's
// category or a socket's, into the platform's exception. Stateless; all members are static.
#pragma once

#include <string>

#include <boost/system/error_code.hpp>

namespace vexa::robot_platforms::detail {

class VelmarisErrorHandler {
public:
    VelmarisErrorHandler() = delete;

    // Returns only for a code of value 0, in any category.
    static void handle(const boost::system::error_code& ec);

    // ConnectionTimeOutException "connection timeout": a wait that ran out.
    [[noreturn]] static void timeout();
    // RequestTimeOutException "request timeout".
    [[noreturn]] static void request_timeout();
    // HttpBadRequestException "bad request".
    [[noreturn]] static void bad_request();
    // ParseInvalidException "parse invalid": a reply envelope without its result or error.
    [[noreturn]] static void bad_response();
    // std::runtime_error carrying the controller's message; the code text is not used.
    [[noreturn]] static void error(const std::string& code, const std::string& message);
};

}  // namespace vexa::robot_platforms::detail
