/*
 * Turns a REST reply's transport code and status line into a completion code, and decides whether
 * the body should be decoded. It also bounds and parses JSON bodies, and decodes the map download,
 * whose body is binary. The templated handler in the header uses reply_outcome and then
 * parse_reply_body. The map handler uses reply_outcome and then reads the body as a map package.
 */
#include "vexa/robot_platforms/https_handle/detail/response_handler.h"

#include <cctype>

#include "features/location_provider/map.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/objects/map_package.h"
#include "vexa/robot_platforms/detail/velmaris_error_table.h"
#include "vexa/robot_platforms/detail/velmaris_reply_outline.h"

namespace vexa::robot_platforms::https_handle::detail {
namespace {

constexpr std::size_t kStatusCodeDigits = 3;
constexpr int kNoStatusCode = -1;
constexpr int kHttpNotFound = 404;

}  // namespace

// Example: "HTTP/1.1 404 Not Found" has its first blank at 8, so the token runs from 9 to the next
// blank at 12. That is three digits, giving 404. "HTTP/1.1 2000" gives -1.
int status_line_code(const std::string& statusLine) {
    const std::size_t blank = statusLine.find(' ');
    if (blank == std::string::npos) {
        return kNoStatusCode;
    }
    const std::size_t begin = blank + 1;
    std::size_t end = statusLine.find(' ', begin);
    if (end == std::string::npos) {
        end = statusLine.size();
    }
    if (end - begin != kStatusCodeDigits) {
        return kNoStatusCode;
    }
    int code = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(statusLine[i]);
        if (!std::isdigit(c)) {
            return kNoStatusCode;
        }
        code = code * 10 + (c - '0');
    }
    return code;
}

ReplyOutcome reply_outcome(const boost::system::error_code& transport,
                           const robot_platforms::detail::VelmarisHttpsResponse& response,
                           bool notFoundIsError) {
    // A transport failure takes priority over any status, and nothing is decoded.
    if (transport) {
        return {transport, false};
    }
    const int status = status_line_code(response.getStatus());
    if (status == kNoStatusCode) {
        // A reply whose status line has no readable code counts as a connection failure.
        return {velmaris::make_error_code(velmaris::connection_fail), false};
    }
    const int code = robot_platforms::detail::http_status_error_code(status);
    // Statuses the error table maps to 0 are successes, and their body is decoded.
    if (code == 0) {
        return {transport, true};
    }
    // For a 404 that is not an error, `transport` is empty here, so the completion receives
    // success and the default value.
    if (status == kHttpNotFound && !notFoundIsError) {
        return {transport, false};
    }
    return {boost::system::error_code(code, velmaris::error_category()), false};
}

bool parse_reply_body(const std::vector<unsigned char>& body, Json::Value& document) {
    if (body.size() > kMaxReplyBodyBytes) {
        return false;
    }
    const char* begin = reinterpret_cast<const char*>(body.data());
    // Each value takes at least one byte, so only a body this long can hold too many.
    if (body.size() >= kMaxReplyValues &&
        robot_platforms::detail::outline_reply(begin, body.size()).values > kMaxReplyValues) {
        return false;
    }
    return system::util::parse_json_text(begin, begin + body.size(), document);
}

void response_handler_<features::location_provider::Map>::handle(
    robot_platforms::detail::Callback<features::location_provider::Map>::type completion,
    const boost::system::error_code& ec,
    const robot_platforms::detail::VelmarisHttpsRequest& /*request*/,
    robot_platforms::detail::VelmarisHttpsResponse& response) {
    const ReplyOutcome outcome = reply_outcome(ec, response, true);
    if (!outcome.decodeBody) {
        completion(outcome.code, features::location_provider::Map());
        return;
    }
    robot_platforms::detail::objects::MapPackage package;
    bool read = false;
    // An oversized body is never read. `read` stays false, and the result is parse_invalid with an
    // empty Map.
    if (response.getBody().size() <= kMaxReplyBodyBytes) {
        std::vector<unsigned char> body = response.takeBody();
        read = package.readFromBytes(body);
    }
    if (!read) {
        completion(velmaris::make_error_code(velmaris::parse_invalid),
                   features::location_provider::Map());
        return;
    }
    // Here outcome.code comes from a success status, so it is empty.
    completion(outcome.code, package.map);
}

}  // namespace vexa::robot_platforms::https_handle::detail
