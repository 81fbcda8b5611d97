// Rows of JSON form tables: `expectJsonForm(value, text)` checks that the value is written as the
// text and that the text reads back to a value written as the text again; texts compare as
// compact JSON, so a real stays a real (write 1.0, not 1).
#pragma once

#include <exception>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "system/serialization/json_serializer.h"
#include "system/serialization/json_text.h"

namespace vexa::test {

inline Json::Value jsonOf(const std::string& text) {
    Json::Value value;
    if (!system::serialization::json::parse_text(text.data(), text.data() + text.size(), value)) {
        ADD_FAILURE() << "test input is not JSON: " << text;
    }
    return value;
}

inline std::string compactJson(const Json::Value& value) {
    return system::serialization::json::to_compact_text(value);
}

template <typename T>
void expectJsonReadsAs(const std::string& input, const std::string& text) {
    using system::serialization::json::Serializer;
    EXPECT_EQ(compactJson(Serializer<T>::serialize(Serializer<T>::deserialize(jsonOf(input)))),
              compactJson(jsonOf(text)))
        << "input: " << input;
}

template <typename T>
void expectJsonForm(const T& value, const std::string& text) {
    using system::serialization::json::Serializer;
    EXPECT_EQ(compactJson(Serializer<T>::serialize(value)), compactJson(jsonOf(text)));
    expectJsonReadsAs<T>(text, text);
}

// Reading `input` throws Error whose message contains `message`.
template <typename T, typename Error = std::exception>
void expectJsonRejected(const std::string& input, const std::string& message = "") {
    using system::serialization::json::Serializer;
    try {
        Serializer<T>::deserialize(jsonOf(input));
        ADD_FAILURE() << "accepted: " << input;
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
            << error.what() << " / input: " << input;
    }
}

}  // namespace vexa::test
