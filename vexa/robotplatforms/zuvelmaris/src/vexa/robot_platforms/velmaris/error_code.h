// The platform's own error codes: the boost::system category "velmaris" and its values. Both
// transports report failures in it; VelmarisErrorHandler turns every non-zero code into one of the
// platform's exceptions. The category messages are what peers logging an error_code read; the
// exception messages are the handler's own. Both stand in one row per code, with the code's
// line-protocol status word, in detail/velmaris_error_table.cpp.
#pragma once

#include <string>

#include <boost/system/error_code.hpp>

namespace vexa::robot_platforms::velmaris {

enum errc : int {
    connection_timeout = 1,
    already_connected = 2,
    connection_lost = 3,
    unauthorized_request = 4,
    request_timeout = 5,
    path_find_fail = 6,
    unsupported_command = 7,
    connection_fail = 8,
    parse_invalid = 9,
    invalid_arguments = 10,
    out_of_resource = 11,
    operation_fail = 12,
    http_bad_request = 400,
    http_unauthorized = 401,
    http_forbidden = 403,
    http_not_found = 404,
    http_internal_server_error = 500,
    http_gateway_timeout = 504,
};

}  // namespace vexa::robot_platforms::velmaris

namespace boost::system {

template <>
struct is_error_code_enum<vexa::robot_platforms::velmaris::errc> : std::true_type {};

}  // namespace boost::system

namespace vexa::robot_platforms::velmaris {

// One object per process; categories without a numeric identity compare by address.
class velmaris_error_category : public boost::system::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int value) const override;
};

const boost::system::error_category& error_category();

inline boost::system::error_code make_error_code(errc value) {
    return boost::system::error_code(value, error_category());
}

}  // namespace vexa::robot_platforms::velmaris
