// What every record form shares, as a typed test suite each test executable instantiates with its
// own list of forms: null and {} read as the same all-zero record, and a value that is neither
// object nor null is refused at the first member lookup.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "support/json_form.h"
#include "support/json_form_types.h"
#include "system/util/json_text.h"

namespace vexa::test {

// The GoogleTest type list of a TypeList of forms.
template <typename List>
struct GtestTypes;
template <typename... T>
struct GtestTypes<TypeList<T...>> {
    using type = ::testing::Types<T...>;
};

template <typename T>
class JsonRecordFormTest : public ::testing::Test {};
TYPED_TEST_SUITE_P(JsonRecordFormTest);

TYPED_TEST_P(JsonRecordFormTest, NullAndEmptyObjectReadAlikeAndOtherValuesAreRefused) {
    using vexa::system::serialization::json::Serializer;
    const std::string fromEmpty = vexa::system::util::to_compact_json_text(
        Serializer<TypeParam>::serialize(Serializer<TypeParam>::deserialize(jsonOf("{}"))));
    expectJsonReadsAs<TypeParam>("null", fromEmpty);
    for (const char* other : {"5", R"("text")", "[1]", "true"}) {
        expectJsonRejected<TypeParam, Json::LogicError>(other, "requires objectValue or nullValue");
    }
}

REGISTER_TYPED_TEST_SUITE_P(JsonRecordFormTest,
                            NullAndEmptyObjectReadAlikeAndOtherValuesAreRefused);

}  // namespace vexa::test
