// Form-table checks for the feature types' JSON forms, one call per row: a value's written text,
// and what a text reads back as. Texts compare as compact JSON, so key order and int versus
// unsigned do not matter while reals stay reals.
#pragma once

#include <exception>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>
#include <json/value.h>

#include "system/serialization/json_serializer.h"
#include "system/serialization/json_text.h"

namespace vexa::test::feature_forms {

// Parses the whole text with the serialization layer's reader; false means the text is not JSON,
// which callers report as a broken test input, not as a form failure.
inline bool parse(const std::string& text, Json::Value& json) {
    return system::serialization::json::parse_text(text.data(), text.data() + text.size(), json);
}

// Both sides are printed as compact text before comparing, so {"y":1,"x":0} and {"x":0,"y":1}
// match, while 1 and 1.0 do not. A bad expected text is a failure of its own.
inline ::testing::AssertionResult same_json(const Json::Value& written, const std::string& text) {
    Json::Value expected;
    if (!parse(text, expected)) {
        return ::testing::AssertionFailure() << "expected text is not JSON: " << text;
    }
    const std::string want = system::serialization::json::to_compact_text(expected);
    const std::string got = system::serialization::json::to_compact_text(written);
    if (want == got) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\n  expected: " << want << "\n  written:  " << got;
}

// An exception from serialize becomes a failure carrying its message instead of escaping into the
// test body.
template <typename T>
::testing::AssertionResult writesJson(const T& value, const std::string& text) {
    try {
        return same_json(system::serialization::json::Serializer<T>::serialize(value), text);
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "write threw: " << error.what();
    }
}

// The value is read and then written again, so the comparison sees only what the reader kept: a
// member it drops, renames or defaults shows in the rewritten text.
template <typename T>
::testing::AssertionResult readsJsonAs(const std::string& input, const std::string& text) {
    using system::serialization::json::Serializer;
    Json::Value json;
    if (!parse(input, json)) {
        return ::testing::AssertionFailure() << "test input is not JSON: " << input;
    }
    try {
        return same_json(Serializer<T>::serialize(Serializer<T>::deserialize(json)), text);
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "read threw: " << error.what() << " on " << input;
    }
}

// Error needs what(). The first handler takes the expected kind and checks that message is a
// substring, which the empty default always is. Any other std::exception fails as the wrong kind,
// and a read that returns fails as accepted. Error has no default here, so direct callers must
// name it.
template <typename T, typename Error>
::testing::AssertionResult rejectsJson(const std::string& input, const std::string& message) {
    Json::Value json;
    if (!parse(input, json)) {
        return ::testing::AssertionFailure() << "test input is not JSON: " << input;
    }
    try {
        system::serialization::json::Serializer<T>::deserialize(json);
    } catch (const Error& error) {
        if (std::string(error.what()).find(message) == std::string::npos) {
            return ::testing::AssertionFailure() << "threw \"" << error.what() << "\"";
        }
        return ::testing::AssertionSuccess();
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "threw the wrong kind: " << error.what();
    }
    return ::testing::AssertionFailure() << "accepted " << input;
}

// `value` is written as `text`, and `text` reads back to a value written as `text` again.
template <typename T>
void expectJsonForm(const T& value, const std::string& text) {
    // Writing and reading back are separate expectations, so a row reports each direction on its
    // own.
    EXPECT_TRUE(writesJson(value, text));
    EXPECT_TRUE(readsJsonAs<T>(text, text));
}

template <typename T>
void expectJsonReadsAs(const std::string& input, const std::string& text) {
    EXPECT_TRUE(readsJsonAs<T>(input, text));
}

// The extra parentheses stop the comma between the template arguments from splitting the macro's
// argument.
template <typename T, typename Error = std::exception>
void expectJsonRejected(const std::string& input, const std::string& message = "") {
    EXPECT_TRUE((rejectsJson<T, Error>(input, message)));
}

}  // namespace vexa::test::feature_forms
