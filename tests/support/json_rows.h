// Checks a JSON form against one row of a table: the value, and the JSON text it travels as.
// Both directions are checked, so a reader that drops or renames a member shows up as well.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "system/serialization/json_serializer.h"
#include "system/serialization/json_text.h"

namespace vexa::test {

inline Json::Value parse_json(const std::string& text) {
    Json::Value document;
    std::string errors;
    EXPECT_TRUE(vexa::system::serialization::json::parse_text(text.data(),
                                                              text.data() + text.size(),
                                                              document, &errors))
        << text << ": " << errors;
    return document;
}

// Compact text of both sides: JsonCpp keeps object members sorted, and text does not tell a
// JSON int from an unsigned one (reals keep their ".0").
inline std::string compact(const Json::Value& value) {
    return vexa::system::serialization::json::to_compact_text(value);
}

template <typename T>
void expectJsonRow(const T& value, const std::string& text) {
    using Form = vexa::system::serialization::json::Serializer<T>;
    const std::string expected = compact(parse_json(text));
    EXPECT_EQ(compact(Form::serialize(value)), expected) << "writing";
    EXPECT_EQ(compact(Form::serialize(Form::deserialize(parse_json(text)))), expected)
        << "reading back";
}

}  // namespace vexa::test
