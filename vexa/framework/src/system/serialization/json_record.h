// JSON record forms written once: a type's field list names each key and member one time, and the
// same list drives the writer and the reader. Include it from the source file that defines the
// forms, never from a header (it pulls in JsonCpp):
//
//     VEXA_JSON_RECORD(vexa::core::Pose, pose) {
//         field("x", pose.x());
//         field("y", pose.y());
//     }
//
// The header keeps `VEXA_DECLARE_JSON_SERIALIZER(vexa::core::Pose);`. Member kinds follow the
// serialization conventions: double and float as reals, 8- to 32-bit integers as integers,
// enumerations by their own form (an enumeration without one names its form at the field),
// 64-bit integers as decimal text, bool, std::string, byte vectors and uuids through
// their scalar forms, nested records through their own Serializer, std::vector and std::list as
// arrays ([] when empty), std::map keyed by text as objects (null when empty), boost::optional
// written when set and read when the key is present. Nested records, uuids and Eigen members need
// their form's header included. A third argument names another form for one member (see JsonForm
// below).
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <json/value.h>
#include <boost/optional/optional.hpp>

#include "system/serialization/json_bytes_serializer.h"
#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

// How one member is written and read. The primary template is a nested record (or any type with
// its own Serializer); the specialisations below are the scalar kinds. A custom form is any type
// with the same two static functions, passed as the field's third argument.
template <typename T, typename Enable = void>
struct JsonForm {
    static Json::Value write(const T& value) { return Serializer<T>::serialize(value); }
    static T read(const Json::Value& json) { return Serializer<T>::deserialize(json); }
};

template <>
struct JsonForm<double> {
    static Json::Value write(double value) { return Json::Value(value); }
    static double read(const Json::Value& json) { return json.asDouble(); }
};

// Floats are widened on the wire and narrowed back.
template <>
struct JsonForm<float> {
    static Json::Value write(float value) { return Json::Value(static_cast<double>(value)); }
    static float read(const Json::Value& json) { return static_cast<float>(json.asDouble()); }
};

template <>
struct JsonForm<bool> {
    static Json::Value write(bool value) { return Json::Value(value); }
    static bool read(const Json::Value& json) { return json.asBool(); }
};

template <>
struct JsonForm<std::string> {
    static Json::Value write(const std::string& value) { return Json::Value(value); }
    static std::string read(const Json::Value& json) { return json.asString(); }
};

// Signed integers up to 32 bits travel as JSON integers, unsigned ones as JSON unsigned integers.
template <typename T>
struct JsonForm<T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value &&
                                    (sizeof(T) <= 4)>> {
    static Json::Value write(T value) {
        if constexpr (std::is_signed<T>::value) {
            return Json::Value(static_cast<Json::Int>(value));
        } else {
            return Json::Value(static_cast<Json::UInt>(value));
        }
    }
    static T read(const Json::Value& json) {
        if constexpr (std::is_signed<T>::value) {
            return static_cast<T>(json.asInt());
        } else {
            return static_cast<T>(json.asUInt());
        }
    }
};

// 64-bit integers travel as decimal text: many peers lose precision above 2^53.
template <typename T>
struct JsonForm<T, std::enable_if_t<std::is_integral<T>::value && (sizeof(T) == 8)>> {
    static Json::Value write(T value) {
        if constexpr (std::is_signed<T>::value) {
            return int64ToJsonStringValue(value);
        } else {
            return uint64ToJsonStringValue(value);
        }
    }
    static T read(const Json::Value& json) {
        if constexpr (std::is_signed<T>::value) {
            return static_cast<T>(jsonStringValueToInt64(json));
        } else {
            return static_cast<T>(jsonStringValueToUInt64(json));
        }
    }
};

namespace detail {

// True once the type's Serializer is declared (its form header is included).
template <typename T, typename = void>
struct has_serializer : std::false_type {};
template <typename T>
struct has_serializer<T, std::void_t<decltype(sizeof(Serializer<T>))>> : std::true_type {};

}  // namespace detail

// An enumeration takes its type's own form (names, an object) like a nested record. One without a
// form of its own has none here: a field that holds it names its form, JsonEnumNumberForm<E>
// (json_member_forms.h) for one that travels as its number, so the choice shows in the field
// list. The record form of an enumeration itself ({"code": 3}) names JsonEnumNumberForm for its
// value too, or it would call itself.
template <typename T>
struct JsonForm<T, std::enable_if_t<std::is_enum<T>::value && !detail::has_serializer<T>::value>>;

// A byte vector is one Base64 string, not an array of numbers.
template <>
struct JsonForm<std::vector<std::uint8_t>> {
    static Json::Value write(const std::vector<std::uint8_t>& value) {
        return Serializer<std::vector<std::uint8_t>>::serialize(value);
    }
    static std::vector<std::uint8_t> read(const Json::Value& json) {
        return Serializer<std::vector<std::uint8_t>>::deserialize(json);
    }
};

// Lists built as arrays from the start: [] when empty. A null or non-container value reads as
// an empty list; an object throws the library's logic error at the first element.
template <typename List, typename ElementForm = JsonForm<typename List::value_type>>
struct JsonArrayForm {
    static Json::Value write(const List& list) {
        Json::Value result(Json::arrayValue);
        for (const auto& element : list) {
            result.append(ElementForm::write(element));
        }
        return result;
    }
    static List read(const Json::Value& json) {
        List list;
        for (Json::ArrayIndex i = 0; i < json.size(); ++i) {
            list.push_back(ElementForm::read(json[i]));
        }
        return list;
    }
};

template <typename T>
struct JsonForm<std::vector<T>, std::enable_if_t<!std::is_same<T, std::uint8_t>::value>>
    : JsonArrayForm<std::vector<T>> {};

template <typename T>
struct JsonForm<std::list<T>> : JsonArrayForm<std::list<T>> {};

// Lists stored element by element into a null value: null when empty.
template <typename List, typename ElementForm = JsonForm<typename List::value_type>>
struct JsonNullWhenEmptyArrayForm {
    static Json::Value write(const List& list) {
        Json::Value result;
        for (const auto& element : list) {
            result.append(ElementForm::write(element));
        }
        return result;
    }
    static List read(const Json::Value& json) {
        return JsonArrayForm<List, ElementForm>::read(json);
    }
};

// Maps keyed by text, one object member per entry, stored one by one into a null value: null when
// empty. The reader takes every member (null gives none); a value that is neither object nor null
// throws the library's logic error.
template <typename Map, typename ValueForm = JsonForm<typename Map::mapped_type>>
struct JsonObjectMapForm {
    static Json::Value write(const Map& map) {
        Json::Value result;
        for (const auto& entry : map) {
            result[entry.first] = ValueForm::write(entry.second);
        }
        return result;
    }
    static Map read(const Json::Value& json) {
        Map map;
        for (const std::string& key : json.getMemberNames()) {
            map.emplace(key, ValueForm::read(json[key]));
        }
        return map;
    }
};

template <typename T, typename Compare, typename Allocator>
struct JsonForm<std::map<std::string, T, Compare, Allocator>>
    : JsonObjectMapForm<std::map<std::string, T, Compare, Allocator>> {};

namespace detail {

template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<boost::optional<T>> : std::true_type {};

// True when a field of type T can be listed without naming a form.
template <typename T, typename = void>
struct has_default_form : std::false_type {};
template <typename T>
struct has_default_form<T, std::void_t<decltype(sizeof(JsonForm<T>))>> : std::true_type {};

// The form of a field that names none.
template <typename T>
auto default_form() {
    static_assert(has_default_form<T>::value,
                  "no form for this enumeration: include its form header, or name one at the "
                  "field (JsonEnumNumberForm<E>() for its number)");
    return JsonForm<T>();
}

// Walks a field list and stores every member into a value that starts as null, so a record
// whose members are all unset optionals is written as null.
class JsonRecordWriter {
public:
    template <typename T>
    void operator()(const char* key, const T& member) {
        operator()(key, member, default_form<T>());
    }
    template <typename T, typename Form>
    void operator()(const char* key, const T& member, Form) {
        result_[key] = Form::write(member);
    }
    template <typename T>
    void operator()(const char* key, const boost::optional<T>& member) {
        operator()(key, member, default_form<T>());
    }
    template <typename T, typename Form>
    void operator()(const char* key, const boost::optional<T>& member, Form) {
        if (member) {
            result_[key] = Form::write(*member);
        }
    }

    Json::Value& result() { return result_; }

private:
    Json::Value result_;
};

// Walks a field list and reads every member with the const lookup: a missing or null member
// reads as the zero of its kind; a value that is neither object nor null throws the library's
// logic error at the first lookup.
class JsonRecordReader {
public:
    // keepAbsent: a missing key leaves the member as the record's constructor set it.
    JsonRecordReader(const Json::Value& json, bool keepAbsent)
        : json_(json), keepAbsent_(keepAbsent) {}

    template <typename T>
    void operator()(const char* key, T& member) {
        operator()(key, member, default_form<T>());
    }
    template <typename T, typename Form>
    void operator()(const char* key, T& member, Form) {
        if constexpr (is_optional<T>::value) {
            if (json_.isMember(key)) {
                member = Form::read(json_[key]);
            }
        } else if (!keepAbsent_ || json_.isMember(key)) {
            member = Form::read(json_[key]);
        }
    }
    template <typename T>
    void operator()(const char* key, boost::optional<T>& member) {
        operator()(key, member, default_form<T>());
    }

private:
    const Json::Value& json_;
    bool keepAbsent_;
};

}  // namespace detail

// The field list of a record type; specialised by VEXA_JSON_RECORD.
template <typename T>
struct JsonRecordFields;

// A record's form from its field list. The reader starts from a value-initialised record and
// reads every listed key, so a missing key reads as zero, not as the constructor's default,
// unless keepAbsent is set.
template <typename T>
Json::Value write_json_record(const T& value) {
    detail::JsonRecordWriter writer;
    JsonRecordFields<T>::visit(value, writer);
    return std::move(writer.result());
}

template <typename T>
T read_json_record(const Json::Value& json, bool keepAbsent = false) {
    T value{};
    detail::JsonRecordReader reader(json, keepAbsent);
    JsonRecordFields<T>::visit(value, reader);
    return value;
}

// The same two directions over a field list given as a function `fields(record, field)`: for a
// second wire form of a type that already has its own (a transport's form of a framework type).
template <typename T, typename Fields>
Json::Value write_json_fields(const T& value, Fields fields) {
    detail::JsonRecordWriter writer;
    fields(value, writer);
    return std::move(writer.result());
}

template <typename T, typename Fields>
void read_json_fields(const Json::Value& json, T& value, Fields fields) {
    detail::JsonRecordReader reader(json, false);
    fields(value, reader);
}

// Defines Serializer<Type> from the field list that follows as the macro's body; inside it,
// `record` names the value and `field(key, member[, Form()])` lists one member. Use it in a
// source file inside namespace vexa::system::serialization::json. A type with commas in its
// name needs an alias first.
#define VEXA_JSON_RECORD(Type, record) VEXA_JSON_RECORD_READING_ABSENT_AS_(Type, record, false)

// The same, for forms whose absent members keep the constructor's defaults.
#define VEXA_JSON_RECORD_KEEPING_DEFAULTS(Type, record) \
    VEXA_JSON_RECORD_READING_ABSENT_AS_(Type, record, true)

// Only the field list, for forms that hand-write one direction around it (an alternative input
// form, a fallback): their serialize and deserialize call write_json_record and
// read_json_record themselves.
#define VEXA_JSON_RECORD_FIELDS(Type, record) \
    VEXA_JSON_RECORD_DECLARE_FIELDS_(Type);   \
    VEXA_JSON_RECORD_DEFINE_FIELDS_(Type, record)

#define VEXA_JSON_RECORD_READING_ABSENT_AS_(Type, record, keepAbsent) \
    VEXA_JSON_RECORD_DECLARE_FIELDS_(Type);                           \
    Json::Value Serializer<Type>::serialize(const Type& value) {      \
        return write_json_record(value);                              \
    }                                                                 \
    Type Serializer<Type>::deserialize(const Json::Value& value) {    \
        return read_json_record<Type>(value, keepAbsent);             \
    }                                                                 \
    VEXA_JSON_RECORD_DEFINE_FIELDS_(Type, record)

#define VEXA_JSON_RECORD_DECLARE_FIELDS_(Type)           \
    template <>                                          \
    struct JsonRecordFields<Type> {                      \
        template <typename Record, typename Field>       \
        static void visit(Record& record, Field& field); \
    }

#define VEXA_JSON_RECORD_DEFINE_FIELDS_(Type, record) \
    template <typename Record, typename Field>        \
    void JsonRecordFields<Type>::visit(Record& record, Field& field)

}  // namespace vexa::system::serialization::json
