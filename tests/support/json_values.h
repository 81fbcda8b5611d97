// JSON values from literal text for tests (every test parses its text through parse_json), and the
// compact text of a value for comparing what a writer produced. Row checks of whole forms are in
// json_form.h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "system/util/json_text.h"

namespace vexa::test {

// A test's literal input; text that is not JSON fails the test and gives null.
inline Json::Value parse_json(const std::string& text) {
    Json::Value document;
    std::string errors;
    if (!vexa::system::util::parse_json_text(text.data(), text.data() + text.size(), document,
                                             &errors)) {
        ADD_FAILURE() << "test text is not JSON: " << text << ": " << errors;
        return Json::Value();
    }
    return document;
}

// Compact text: JsonCpp keeps object members sorted, and text does not tell a JSON int from an
// unsigned one (reals keep their ".0").
inline std::string compact(const Json::Value& value) {
    return vexa::system::util::to_compact_json_text(value);
}

// JSON text in which each @ stands for the next of `forms` (JSON texts themselves), so that an
// expectation names nested values by their own forms. Every form must be used.
inline std::string with_forms(const std::string& pattern,
                              const std::vector<std::string>& forms = {}) {
    std::string text;
    std::size_t next = 0;
    for (const char c : pattern) {
        if (c == '@' && next < forms.size()) {
            text += forms[next++];
        } else {
            text += c;
        }
    }
    EXPECT_EQ(next, forms.size()) << pattern;
    return text;
}

// The same, as compact text.
inline std::string compact_with_forms(const std::string& pattern,
                                      const std::vector<std::string>& forms = {}) {
    return compact(parse_json(with_forms(pattern, forms)));
}

}  // namespace vexa::test
