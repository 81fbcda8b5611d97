// Checks a type's JSON form against the text the peers see, one call per table row:
//
//     expectJsonForm(Pose(...), R"({"x":1.5,"y":-2.0,"z":0.0,"yaw":0.5,"pitch":0.0,"roll":0.0})");
//
// Texts compare as compact JSON, so key order, spacing and int versus unsigned do not matter; a
// real stays a real (write 1.0, not 1), because the wire shows the difference. Floats are written
// widened to double: pick values a float holds exactly (0.5, 0.25) or spell the widened digits.
#pragma once

#include <exception>
#include <string>
#include <type_traits>
#include <typeinfo>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/core/demangle.hpp>

#include "support/json_values.h"
#include "system/serialization/json_serializer.h"

namespace vexa::test {

namespace detail {

// Compares a written value with the expected text; the failure shows both compact texts.
::testing::AssertionResult same_json(const std::string& what, const Json::Value& written,
                                     const std::string& expectedText);
// Parses a test's input text; false when it is not JSON.
bool parse_json_input(const std::string& text, Json::Value& json);

template <typename T>
std::string form_name(const char* step) {
    return std::string(step) + " of " + boost::core::demangle(typeid(T).name());
}

}  // namespace detail

// Writing `value` gives `text`.
template <typename T>
::testing::AssertionResult writesJson(const T& value, const std::string& text) {
    using vexa::system::serialization::json::Serializer;
    try {
        return detail::same_json(detail::form_name<T>("write"), Serializer<T>::serialize(value),
                                 text);
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure()
               << detail::form_name<T>("write") << " threw: " << error.what()
               << "\n  expected: " << text;
    }
}

// Reading `input` and writing the result gives `text`: for alternative input forms, missing
// members and other readers' fallbacks.
template <typename T>
::testing::AssertionResult readsJsonAs(const std::string& input, const std::string& text) {
    using vexa::system::serialization::json::Serializer;
    Json::Value json;
    if (!detail::parse_json_input(input, json)) {
        return ::testing::AssertionFailure() << "test input is not JSON: " << input;
    }
    try {
        const T value = Serializer<T>::deserialize(json);
        return detail::same_json(detail::form_name<T>("read and write again"),
                                 Serializer<T>::serialize(value), text);
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure()
               << detail::form_name<T>("read") << " threw: " << error.what()
               << "\n  input: " << input;
    }
}

// Reading `input` throws Error whose message contains `message`.
template <typename T, typename Error = std::exception>
::testing::AssertionResult rejectsJson(const std::string& input, const std::string& message = "") {
    using vexa::system::serialization::json::Serializer;
    Json::Value json;
    if (!detail::parse_json_input(input, json)) {
        return ::testing::AssertionFailure() << "test input is not JSON: " << input;
    }
    try {
        Serializer<T>::deserialize(json);
    } catch (const std::exception& error) {
        if (!std::is_same<Error, std::exception>::value &&
            dynamic_cast<const Error*>(&error) == nullptr) {
            return ::testing::AssertionFailure()
                   << detail::form_name<T>("read") << " threw the wrong kind of error ("
                   << boost::core::demangle(typeid(error).name()) << ": " << error.what()
                   << ")\n  input: " << input;
        }
        if (std::string(error.what()).find(message) == std::string::npos) {
            return ::testing::AssertionFailure()
                   << detail::form_name<T>("read") << " threw \"" << error.what()
                   << "\", expected a message containing \"" << message << "\"\n  input: " << input;
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << detail::form_name<T>("read") << " accepted its input\n  input: " << input;
}

// The value of a test's JSON text, for checks the rows cannot express (parse_json by the name the
// form tests know it).
inline Json::Value jsonOf(const std::string& text) {
    return parse_json(text);
}

// The row of a form table: `value` is written as `text`, and `text` reads back to a value that
// is written as `text` again.
template <typename T>
void expectJsonForm(const T& value, const std::string& text) {
    EXPECT_TRUE(writesJson(value, text));
    EXPECT_TRUE(readsJsonAs<T>(text, text));
}

template <typename T>
void expectJsonReadsAs(const std::string& input, const std::string& text) {
    EXPECT_TRUE(readsJsonAs<T>(input, text));
}

template <typename T, typename Error = std::exception>
void expectJsonRejected(const std::string& input, const std::string& message = "") {
    EXPECT_TRUE((rejectsJson<T, Error>(input, message)));
}

}  // namespace vexa::test
