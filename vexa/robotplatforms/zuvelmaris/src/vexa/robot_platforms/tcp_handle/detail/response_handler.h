// Typed reply decoding of the line-protocol client: response_handler_<T>::handle turns the error
// code and the "result" of one reply into the value the operation's completion expects and calls
// it. A non-zero code gives T's default value; a result that does not decode into T gives
// parse_invalid and the default value (never a partly decoded one). Status replies were already
// turned into error codes by the connection, so the handlers never read "code" or "codestr",
// except the bool decoder, which reads a status object's "code" as the answer.
//
// The decoding of each result type follows the rules both transports share
// (velmaris_reply_decoding.h); the types' Serializers must be visible where the handler is
// instantiated.
#pragma once

#include <stdexcept>
#include <type_traits>

#include <json/value.h>
#include <boost/system/error_code.hpp>

#include "vexa/robot_platforms/detail/callback.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_request.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_response.h"
#include "vexa/robot_platforms/detail/velmaris_reply_decoding.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::tcp_handle::detail {

// The one result the line protocol reads otherwise: a truth value, or an object whose "code" is
// not 0 (a status object the connection let through answers a yes-or-no operation by its code).
struct TcpReplyForms {
    template <class T>
    static constexpr bool reads = std::is_same<T, bool>::value;
    template <class T>
    static T read(const Json::Value& body) {
        if (body.isObject()) {
            return body["code"].asInt() != 0;
        }
        if (!body.isBool()) {
            throw std::invalid_argument("neither a truth value nor a status object");
        }
        return body.asBool();
    }
};

template <class T>
using reply_decoder = robot_platforms::detail::reply_decoder<T, TcpReplyForms>;

template <class T>
struct response_handler_ {
    static void handle(typename robot_platforms::detail::Callback<T>::type completion,
                       const boost::system::error_code& ec,
                       const robot_platforms::detail::VelmarisTcpRequest& /*request*/,
                       const robot_platforms::detail::VelmarisTcpResponse& response) {
        if (ec) {
            completion(ec, T());
            return;
        }
        T value = T();
        bool decoded = false;
        try {
            value = reply_decoder<T>::decode(response.getBody());
            decoded = true;
        } catch (...) {
            // Any failure of the JSON library or a form is a malformed reply.
        }
        if (!decoded) {
            completion(velmaris::make_error_code(velmaris::parse_invalid), T());
            return;
        }
        // Outside the guard: what the completion throws is not a decoding failure.
        completion(ec, value);
    }
};

template <>
struct response_handler_<system::util::Void> {
    static void handle(robot_platforms::detail::Callback<system::util::Void>::type completion,
                       const boost::system::error_code& ec,
                       const robot_platforms::detail::VelmarisTcpRequest& /*request*/,
                       const robot_platforms::detail::VelmarisTcpResponse& /*response*/) {
        completion(ec);
    }
};

}  // namespace vexa::robot_platforms::tcp_handle::detail
