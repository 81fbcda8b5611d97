// What every record form of the feature layer shares with the framework's: null and {} read as
// the same record, and a value that is neither object nor null is refused at the first member
// lookup.
#include <gtest/gtest.h>
#include <json/value.h>

#include "support/feature_json_form_types.h"
#include "support/json_form.h"
#include "system/util/json_text.h"

namespace vexa::test {
namespace {

template <typename List>
struct GtestTypes;
template <typename... T>
struct GtestTypes<TypeList<T...>> {
    using type = ::testing::Types<T...>;
};

template <typename T>
class FeatureJsonRecordFormTest : public ::testing::Test {};
TYPED_TEST_SUITE(FeatureJsonRecordFormTest, GtestTypes<FeatureRecordForms>::type);

TYPED_TEST(FeatureJsonRecordFormTest, NullAndEmptyObjectReadAlikeAndOtherValuesAreRefused) {
    using vexa::system::serialization::json::Serializer;
    const std::string fromEmpty = vexa::system::util::to_compact_json_text(
        Serializer<TypeParam>::serialize(Serializer<TypeParam>::deserialize(jsonOf("{}"))));
    expectJsonReadsAs<TypeParam>("null", fromEmpty);
    for (const char* other : {"5", R"("text")", "[1]", "true"}) {
        expectJsonRejected<TypeParam, Json::LogicError>(other, "requires objectValue or nullValue");
    }
}

}  // namespace
}  // namespace vexa::test
