// Typed reply decoding of the line-protocol client: response_handler_<T>::handle turns the error
// code and the "result" of one reply into the value the operation's completion expects and calls
// it. A non-zero code gives T's default value; a result that does not decode into T gives
// parse_invalid and the default value (never a partly decoded one). Status replies were already
// turned into error codes by the connection, so the handlers never read "code" or "codestr",
// except the bool decoder, which reads a status object's "code" as the answer.
//
// The decoding of each result type is one entry of reply_decoder below; everything else uses the
// type's JSON form, whose Serializer must be visible where the handler is instantiated.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <json/value.h>
#include <boost/optional/optional.hpp>
#include <boost/system/error_code.hpp>

#include "core/line.h"
#include "core/location.h"
#include "features/system_resource/system_resource_codes.h"
#include "service/auxiliary_mapping_status.h"
#include "system/serialization/json_record.h"
#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/detail/callback.h"
#include "vexa/robot_platforms/detail/velmaris_tcp_request.h"
#include "vexa/robot_platforms/detail/velmaris_tcp_response.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::tcp_handle::detail {

// Results that travel as a bare integer, read with asInt and taken as the enumeration's value.
template <class T>
struct is_integer_coded_result : std::false_type {};
template <>
struct is_integer_coded_result<features::system_resource::LidarAutoTweakRequestResult>
    : std::true_type {};
template <>
struct is_integer_coded_result<features::system_resource::LidarAutoTweakStatus> : std::true_type {};
template <>
struct is_integer_coded_result<service::AuxiliaryMappingStatus> : std::true_type {};

// Numbers and texts by the record mechanism's member forms, as inside any record.
template <class T>
inline constexpr bool is_scalar_result =
    std::is_arithmetic<T>::value || std::is_same<T, std::string>::value;

// One element of a list result: enumerations by asInt, scalars by their member forms, records by
// their form.
template <class T>
T decode_element(const Json::Value& element) {
    if constexpr (std::is_enum<T>::value) {
        return static_cast<T>(element.asInt());
    } else if constexpr (is_scalar_result<T>) {
        return system::serialization::json::JsonForm<T>::read(element);
    } else {
        return system::serialization::json::Serializer<T>::deserialize(element);
    }
}

// The whole body by T's JSON form, or the scalar rules.
template <class T>
struct reply_decoder {
    static T decode(const Json::Value& body) {
        if constexpr (is_integer_coded_result<T>::value) {
            return static_cast<T>(body.asInt());
        } else if constexpr (is_scalar_result<T>) {
            return system::serialization::json::JsonForm<T>::read(body);
        } else {
            return system::serialization::json::Serializer<T>::deserialize(body);
        }
    }
};

// A truth value, or an object whose "code" is not 0: a status object the connection let through
// answers a yes-or-no operation by its code.
template <>
struct reply_decoder<bool> {
    static bool decode(const Json::Value& body) {
        if (body.isObject()) {
            return body["code"].asInt() != 0;
        }
        if (!body.isBool()) {
            throw std::invalid_argument("neither a truth value nor a status object");
        }
        return body.asBool();
    }
};

template <>
struct reply_decoder<Json::Value> {
    static Json::Value decode(const Json::Value& body) { return body; }
};

// Lists with a form of their own, read whole: rows of numbers, packed line records, the
// byte-vector text.
template <class T>
struct is_whole_form_list : std::false_type {};
template <>
struct is_whole_form_list<std::vector<core::Location>> : std::true_type {};
template <>
struct is_whole_form_list<std::vector<core::Line>> : std::true_type {};
template <>
struct is_whole_form_list<std::vector<std::uint8_t>> : std::true_type {};

// Any other list is decoded element by element. The size is read again before every element, so
// null, a number, a text or an empty object give an empty list, while an object with members
// fails at its first index.
template <class X>
struct reply_decoder<std::vector<X>> {
    static std::vector<X> decode(const Json::Value& body) {
        if constexpr (is_whole_form_list<std::vector<X>>::value) {
            return system::serialization::json::Serializer<std::vector<X>>::deserialize(body);
        } else {
            std::vector<X> list;
            for (Json::ArrayIndex i = 0; i < body.size(); ++i) {
                list.push_back(decode_element<X>(body[i]));
            }
            return list;
        }
    }
};

// An optional value: {"optional": false, ...} is empty; otherwise X's members stand in the same
// object beside "optional" and X's form reads the whole body.
template <class X>
struct reply_decoder<boost::optional<X>> {
    static boost::optional<X> decode(const Json::Value& body) {
        if (body.isMember("optional") && !body["optional"].asBool()) {
            return boost::optional<X>();
        }
        return boost::optional<X>(system::serialization::json::Serializer<X>::deserialize(body));
    }
};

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
