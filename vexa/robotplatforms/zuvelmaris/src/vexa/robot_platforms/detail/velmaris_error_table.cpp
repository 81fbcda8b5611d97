#include "vexa/robot_platforms/detail/velmaris_error_table.h"

#include <cstddef>

#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

template <class Exception>
[[noreturn]] void raise(const char* message) {
    throw Exception(message);
}

// Peers match on these exact texts and words (note the two spellings of the time-outs).
constexpr VelmarisErrorRow kErrorRows[] = {
    // code, category text, exception, exception message, status word, HTTP status
    {velmaris::connection_timeout, "Request timeout", &raise<ConnectionTimeOutException>,
     "connection timeout", nullptr, 0},
    {velmaris::already_connected, "Already connected", &raise<AlreadyConnectedException>,
     "already connected", nullptr, 0},
    {velmaris::connection_lost, "Connection Lost", &raise<ConnectionLostException>,
     "connection lost", nullptr, 0},
    {velmaris::unauthorized_request, "Unauthorized Request", &raise<UnauthorizedRequestException>,
     "unauthorized request", "unauthorized", 0},
    {velmaris::request_timeout, "Request Timeout", &raise<RequestTimeOutException>,
     "request timeout", nullptr, 0},
    {velmaris::path_find_fail, "Path Find Fail", &raise<PathFindFailException>, "path find fail",
     "path_find_fail", 0},
    {velmaris::unsupported_command, "Unsupported Command", &raise<UnsupportedCommandException>,
     "unsupported command", "unsupported_command", 0},
    {velmaris::connection_fail, nullptr, &raise<ConnectionFailException>, "connection fail",
     nullptr, 0},
    {velmaris::parse_invalid, nullptr, &raise<ParseInvalidException>, "parse invalid", nullptr, 0},
    {velmaris::invalid_arguments, nullptr, &raise<InvalidArgumentsException>, "invalid arguments",
     "invalid_arguments", 0},
    {velmaris::out_of_resource, nullptr, &raise<OutOfResourceException>, "out of resource",
     "out_of_resource", 0},
    {velmaris::operation_fail, nullptr, &raise<OperationFailException>, "operation fail",
     "operation_fail", 0},
    {velmaris::http_bad_request, nullptr, &raise<HttpBadRequestException>, "bad request", nullptr,
     400},
    {velmaris::http_unauthorized, nullptr, &raise<HttpUnauthorizedException>, "unauthorized",
     nullptr, 401},
    {velmaris::http_forbidden, nullptr, &raise<HttpForbiddenException>, "forbidden", nullptr, 403},
    {velmaris::http_not_found, nullptr, &raise<HttpNotFoundException>, "not found", nullptr, 404},
    {velmaris::http_internal_server_error, nullptr, &raise<HttpInternalServerErrorException>,
     "internal server error", nullptr, 500},
    {velmaris::http_gateway_timeout, nullptr, &raise<HttpGatewayTimeoutException>,
     "gateway timeout", nullptr, 504},
};

constexpr bool rows_stand_in_code_order() {
    for (std::size_t i = 1; i < sizeof(kErrorRows) / sizeof(kErrorRows[0]); ++i) {
        if (kErrorRows[i - 1].code >= kErrorRows[i].code) {
            return false;
        }
    }
    return true;
}
static_assert(rows_stand_in_code_order(), "one row per code, in the order of the codes");

// The word of a status reply that reports success.
constexpr char kDoneWord[] = "done";
// The code of a status word the client does not know.
constexpr int kUnknownStatus = -1;

// The code of a final REST status that no row names: the controller failed in a way the client
// cannot tell apart.
constexpr int kUnnamedHttpStatusCode = velmaris::http_internal_server_error;

}  // namespace

const VelmarisErrorRow* find_error_row(int code) {
    for (const VelmarisErrorRow& row : kErrorRows) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

int status_word_code(const std::string& word) {
    if (word == kDoneWord) {
        return 0;
    }
    for (const VelmarisErrorRow& row : kErrorRows) {
        if (row.statusWord != nullptr && word == row.statusWord) {
            return row.code;
        }
    }
    return kUnknownStatus;
}

int http_status_error_code(int status) {
    if (status >= 200 && status <= 299) {
        return 0;
    }
    for (const VelmarisErrorRow& row : kErrorRows) {
        if (row.httpStatus != 0 && row.httpStatus == status) {
            return row.code;
        }
    }
    return kUnnamedHttpStatusCode;
}

}  // namespace vexa::robot_platforms::detail

namespace vexa::robot_platforms::velmaris {

// The public category's texts are the rows' (declared with the category in velmaris/error_code.h).
std::string velmaris_error_category::message(int value) const {
    const detail::VelmarisErrorRow* row = detail::find_error_row(value);
    return row != nullptr && row->categoryText != nullptr ? row->categoryText : "Unknown";
}

}  // namespace vexa::robot_platforms::velmaris
