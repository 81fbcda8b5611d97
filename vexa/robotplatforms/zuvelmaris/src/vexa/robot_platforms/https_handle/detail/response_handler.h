// Typed reply decoding of the REST client: response_handler_<T>::handle turns the transport code,
// the status line and the body of one reply into exactly one call of the operation's completion
// with a platform code and a value. Every final status completes: 2xx bodies are decoded (code
// parse_invalid and the default value when they do not decode into T), 404 gives success with the
// default value (code 404 for bool, Map and Void results, which have no default to report), every
// other status the code the error table gives it, and a status line without a readable code
// connection_fail. Bodies are bounded before they are parsed. Nothing is logged.
//
// Results follow the decoding rules both transports share (velmaris_reply_decoding.h), with the
// REST forms of velmaris_httpbody_serialization.h in place of the framework forms where those
// differ; the types' Serializers must be visible where the handler is instantiated.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include <json/value.h>
#include <boost/system/error_code.hpp>

#include "vexa/robot_platforms/detail/callback.h"
#include "vexa/robot_platforms/detail/https/velmaris_httpbody_serialization.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_request.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_response.h"
#include "vexa/robot_platforms/detail/velmaris_records_fwd.h"
#include "vexa/robot_platforms/detail/velmaris_reply_decoding.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::https_handle::detail {

// The status code of a status line: the token after its first blank when it is three digits
// ("HTTP/1.1 200 OK", "HTTP/1.1 200" and "HTTP/2 200" all read 200); -1 when the line has none.
int status_line_code(const std::string& statusLine);

// A reply body larger than this is refused before it is looked at: the largest map download the
// kit accepts (the byte-vector limit of the JSON forms).
constexpr std::size_t kMaxReplyBodyBytes = std::size_t(256) * 1024 * 1024;
// The most JSON values a body may hold, counted before it is parsed; the same bound as a
// line-protocol reply, since a parsed value costs about a hundred bytes whatever its text.
constexpr std::size_t kMaxReplyValues = std::size_t(256) * 1024 * 1024 / 128;

// What the transport code and the status line make of a reply before its body is read: the code
// for the completion, and whether the body is to be decoded (2xx) for the value.
struct ReplyOutcome {
    boost::system::error_code code;
    bool decodeBody;
};
// notFoundIsError: status 404 gives code 404 rather than success with the default value.
ReplyOutcome reply_outcome(const boost::system::error_code& transport,
                           const robot_platforms::detail::VelmarisHttpsResponse& response,
                           bool notFoundIsError);

// Parses a body as one JSON document (any value at the top, comments allowed); false for a body
// that is no document or exceeds the bounds above.
bool parse_reply_body(const std::vector<unsigned char>& body, Json::Value& document);

// The results the REST interface reads otherwise than the line protocol: a truth value by its
// integer reading (non-zero is true), and the types of the REST forms.
struct RestReplyForms {
    template <class T>
    static constexpr bool reads =
        std::is_same<T, bool>::value || robot_platforms::detail::has_rest_form<T>::value;
    template <class T>
    static T read(const Json::Value& body) {
        if constexpr (std::is_same<T, bool>::value) {
            return body.asInt() != 0;
        } else {
            return robot_platforms::detail::Serializer<T>::deserialize(body);
        }
    }
};

template <class T>
using reply_decoder = robot_platforms::detail::reply_decoder<T, RestReplyForms>;

// A yes-or-no answer cannot report a missing resource as its default, false.
template <class T>
inline constexpr bool not_found_is_error = std::is_same<T, bool>::value;

template <class T>
struct response_handler_ {
    static void handle(typename robot_platforms::detail::Callback<T>::type completion,
                       const boost::system::error_code& ec,
                       const robot_platforms::detail::VelmarisHttpsRequest& /*request*/,
                       const robot_platforms::detail::VelmarisHttpsResponse& response) {
        const ReplyOutcome outcome = reply_outcome(ec, response, not_found_is_error<T>);
        if (!outcome.decodeBody) {
            completion(outcome.code, T());
            return;
        }
        T value = T();
        bool decoded = false;
        try {
            Json::Value document;
            if (parse_reply_body(response.getBody(), document)) {
                value = reply_decoder<T>::decode(document);
                decoded = true;
            }
        } catch (...) {
            // Any failure of the JSON library or a form is a malformed reply.
        }
        if (!decoded) {
            completion(velmaris::make_error_code(velmaris::parse_invalid), T());
            return;
        }
        // Outside the guard: what the completion throws is not a decoding failure.
        completion(outcome.code, value);
    }
};

// The body is not read; every status outside 2xx is a failure, 404 included.
template <>
struct response_handler_<system::util::Void> {
    static void handle(robot_platforms::detail::Callback<system::util::Void>::type completion,
                       const boost::system::error_code& ec,
                       const robot_platforms::detail::VelmarisHttpsRequest& /*request*/,
                       const robot_platforms::detail::VelmarisHttpsResponse& response) {
        completion(reply_outcome(ec, response, true).code);
    }
};

// The map download's body is a map package in its binary form, not JSON; 404 gives code 404.
// The body is taken from the response and becomes the map's grid where it lies.
template <>
struct response_handler_<features::location_provider::Map> {
    static void handle(
        robot_platforms::detail::Callback<features::location_provider::Map>::type completion,
        const boost::system::error_code& ec,
        const robot_platforms::detail::VelmarisHttpsRequest& request,
        robot_platforms::detail::VelmarisHttpsResponse& response);
};

}  // namespace vexa::robot_platforms::https_handle::detail
