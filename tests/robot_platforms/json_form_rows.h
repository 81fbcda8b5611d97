// Checks a JSON form as one table row: the value writes the expected text, and the text read back
// writes the same text again. Texts are compared in compact form, so key order and spacing in the
// row do not matter and integers compare by value whatever their signedness.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "system/serialization/json_serializer.h"
#include "system/serialization/json_text.h"

namespace vexa::test {

inline Json::Value parse_json(const std::string& text) {
    Json::Value document;
    EXPECT_TRUE(
        system::serialization::json::parse_text(text.data(), text.data() + text.size(), document))
        << text;
    return document;
}

template <class T>
void expectJsonForm(const T& value, const std::string& text) {
    using system::serialization::json::Serializer;
    using system::serialization::json::to_compact_text;
    const std::string expected = to_compact_text(parse_json(text));
    EXPECT_EQ(to_compact_text(Serializer<T>::serialize(value)), expected) << "written";
    EXPECT_EQ(
        to_compact_text(Serializer<T>::serialize(Serializer<T>::deserialize(parse_json(text)))),
        expected)
        << "read back";
}

template <class T>
T readJson(const std::string& text) {
    return system::serialization::json::Serializer<T>::deserialize(parse_json(text));
}

}  // namespace vexa::test
