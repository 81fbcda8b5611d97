#include "support/json_form.h"

#include "system/util/json_text.h"

namespace vexa::test {

namespace detail {

using vexa::system::util::to_compact_json_text;

bool parse_json_input(const std::string& text, Json::Value& json) {
    return vexa::system::util::parse_json_text(text.data(), text.data() + text.size(), json);
}

::testing::AssertionResult same_json(const std::string& what, const Json::Value& written,
                                     const std::string& expectedText) {
    // Both sides go through the compact writer: objects come out in key order, and int and
    // unsigned values of the same number print alike, while reals keep their fraction.
    Json::Value expectedJson;
    if (!parse_json_input(expectedText, expectedJson)) {
        return ::testing::AssertionFailure()
               << what << ": expected text is not JSON: " << expectedText;
    }
    const std::string expected = to_compact_json_text(expectedJson);
    const std::string actual = to_compact_json_text(written);
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << what << " differs\n  expected: " << expected << "\n  written:  " << actual;
}

}  // namespace detail

}  // namespace vexa::test
