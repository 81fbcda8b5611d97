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
    // code, category text, exception, exception message, status word
    {velmaris::connection_timeout, "Request timeout", &raise<ConnectionTimeOutException>,
     "connection timeout", nullptr},
    {velmaris::already_connected, "Already connected", &raise<AlreadyConnectedException>,
     "already connected", nullptr},
    {velmaris::connection_lost, "Connection Lost", &raise<ConnectionLostException>,
     "connection lost", nullptr},
    {velmaris::unauthorized_request, "Unauthorized Request", &raise<UnauthorizedRequestException>,
     "unauthorized request", "unauthorized"},
    {velmaris::request_timeout, "Request Timeout", &raise<RequestTimeOutException>,
     "request timeout", nullptr},
    {velmaris::path_find_fail, "Path Find Fail", &raise<PathFindFailException>, "path find fail",
     "path_find_fail"},
    {velmaris::unsupported_command, "Unsupported Command", &raise<UnsupportedCommandException>,
     "unsupported command", "unsupported_command"},
    {velmaris::connection_fail, nullptr, &raise<ConnectionFailException>, "connection fail",
     nullptr},
    {velmaris::parse_invalid, nullptr, &raise<ParseInvalidException>, "parse invalid", nullptr},
    {velmaris::invalid_arguments, nullptr, &raise<InvalidArgumentsException>, "invalid arguments",
     "invalid_arguments"},
    {velmaris::out_of_resource, nullptr, &raise<OutOfResourceException>, "out of resource",
     "out_of_resource"},
    {velmaris::operation_fail, nullptr, &raise<OperationFailException>, "operation fail",
     "operation_fail"},
    {velmaris::http_bad_request, nullptr, &raise<HttpBadRequestException>, "bad request", nullptr},
    {velmaris::http_unauthorized, nullptr, &raise<HttpUnauthorizedException>, "unauthorized",
     nullptr},
    {velmaris::http_forbidden, nullptr, &raise<HttpForbiddenException>, "forbidden", nullptr},
    {velmaris::http_not_found, nullptr, &raise<HttpNotFoundException>, "not found", nullptr},
    {velmaris::http_internal_server_error, nullptr, &raise<HttpInternalServerErrorException>,
     "internal server error", nullptr},
    {velmaris::http_gateway_timeout, nullptr, &raise<HttpGatewayTimeoutException>,
     "gateway timeout", nullptr},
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

}  // namespace vexa::robot_platforms::detail
