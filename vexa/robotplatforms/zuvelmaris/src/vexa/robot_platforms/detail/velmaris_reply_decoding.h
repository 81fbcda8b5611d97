// How a reply's JSON value becomes the result an operation's completion expects, by the rules both
// transports share: enumerations coded as integers, numbers and texts by the record mechanism's
// member forms, lists element by element (or whole, for the lists with a form of their own),
// optional values marked by "optional", the JSON value itself, and every record by its JSON form.
// A transport names the results it reads otherwise in its own forms type:
//
//     struct Forms {
//         template <class T> static constexpr bool reads = ...;   // true for those results
//         template <class T> static T read(const Json::Value&);   // their reading
//     };
//
// Decoders throw on a value they cannot read; the reply handlers turn that into parse_invalid.
// The Serializer of every result must be visible where a decoder is instantiated.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include <json/value.h>
#include <boost/optional/optional.hpp>

#include "core/line.h"
#include "core/location.h"
#include "features/system_resource/system_resource_codes.h"
#include "service/auxiliary_mapping_status.h"
#include "system/serialization/json_record.h"
#include "system/serialization/json_serializer.h"

namespace vexa::robot_platforms::detail {

// A transport without forms of its own.
struct NoOwnReplyForms {
    template <class T>
    static constexpr bool reads = false;
    template <class T>
    static T read(const Json::Value&);
};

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
// their framework form (also on a transport that reads the same type otherwise as a whole reply).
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

// The whole value by the transport's own form, T's JSON form, or the scalar rules.
template <class T, class OwnForms = NoOwnReplyForms>
struct reply_decoder {
    static T decode(const Json::Value& body) {
        if constexpr (OwnForms::template reads<T>) {
            return OwnForms::template read<T>(body);
        } else if constexpr (is_integer_coded_result<T>::value) {
            return static_cast<T>(body.asInt());
        } else if constexpr (is_scalar_result<T>) {
            return system::serialization::json::JsonForm<T>::read(body);
        } else {
            return system::serialization::json::Serializer<T>::deserialize(body);
        }
    }
};

template <class OwnForms>
struct reply_decoder<Json::Value, OwnForms> {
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
template <class X, class OwnForms>
struct reply_decoder<std::vector<X>, OwnForms> {
    static std::vector<X> decode(const Json::Value& body) {
        if constexpr (OwnForms::template reads<std::vector<X>>) {
            return OwnForms::template read<std::vector<X>>(body);
        } else if constexpr (is_whole_form_list<std::vector<X>>::value) {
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
template <class X, class OwnForms>
struct reply_decoder<boost::optional<X>, OwnForms> {
    static boost::optional<X> decode(const Json::Value& body) {
        if (body.isMember("optional") && !body["optional"].asBool()) {
            return boost::optional<X>();
        }
        return boost::optional<X>(system::serialization::json::Serializer<X>::deserialize(body));
    }
};

}  // namespace vexa::robot_platforms::detail
