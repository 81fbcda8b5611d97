/*
 * Checks ConfigComparator::compareConfig. It compares two JSON documents and writes into res a
 * tree of the same shape holding one state number per leaf item. One table covers comparisons that
 * succeed, including nested objects, arrays of unequal length and null on either side. The other
 * covers kinds that cannot be compared: these return false, log exactly one warning on
 * vexa.system.config and leave res as it stood when the walk stopped.
 */
#include "system/config/config_comparator.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "support/json_form.h"
#include "support/log_capture.h"
#include "system/util/json_text.h"

namespace vexa::system::config {
namespace {

using vexa::test::jsonOf;
using vexa::test::LogCapture;

struct CompareRow {
    const char* first;
    const char* second;
    // The compact result text.
    const char* res;
};

// States: 0 same, 1 different, 2 only in the first, 3 only in the second.
TEST(ConfigComparatorTest, ResultHasTheShapeOfTheInputsAndOneStatePerItem) {
    // Arrays compare by index: [1,2] against [1,3,"123"] gives 0 for the equal first items, 1 for
    // the second and 3 for the item that only the second array has. A whole side that is null
    // gives a single state, 2 or 3, instead of a tree.
    const std::vector<CompareRow> rows = {
        {R"({"item_a":1})", R"({"item_a":1})", R"({"item_a":0})"},
        {R"({"item_a":99.01})", R"({"item_a":99.01})", R"({"item_a":0})"},
        {R"({"item_a":false})", R"({"item_a":false})", R"({"item_a":0})"},
        {R"({"item_a":"abc"})", R"({"item_a":"abc"})", R"({"item_a":0})"},
        {R"({"item_a":1})", R"({"item_a":2})", R"({"item_a":1})"},
        // An integer and a real never count as equal.
        {R"({"item_a":1})", R"({"item_a":1.0})", R"({"item_a":1})"},
        {R"({"item_a":1})", "null", "2"},
        {"null", R"({"item_a":1})", "3"},
        {R"({"item_a":1})", R"({"item_b":1})", R"({"item_a":2,"item_b":3})"},
        {R"({"item_a":{"item_a_1":1}})", R"({"item_a":{"item_a_1":2,"item_a_2":1}})",
         R"({"item_a":{"item_a_1":1,"item_a_2":3}})"},
        {R"({"item_a":[1,2]})", R"({"item_a":[1,3,"123"]})", R"({"item_a":[0,1,3]})"},
        {R"({"item_a":{"item_a_1":1,"item_a_2":[1,2]},"item_b":"abc"})",
         R"({"item_a":{"item_a_1":2,"item_a_2":[1]}})",
         R"({"item_a":{"item_a_1":1,"item_a_2":[0,2]},"item_b":2})"},
        // Two empty objects leave the result as it was.
        {"{}", "{}", "null"},
    };
    for (const CompareRow& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " against " + row.second);
        Json::Value res;
        // Every row here must succeed, and the compact text of res is compared as a whole.
        ASSERT_TRUE(ConfigComparator::compareConfig(jsonOf(row.first), jsonOf(row.second), res));
        EXPECT_EQ(row.res, util::to_compact_json_text(res));
    }
}

TEST(ConfigComparatorTest, IncomparableKindsStopTheWalkWithAWarningNamingBothTypes) {
    struct FailRow {
        const char* first;
        const char* second;
        const char* warning;
        // What the result holds at the stop.
        const char* res;
    };
    // The two numbers in each warning are the value types of the first and second item, as in
    // jsoncpp's ValueType: 0 null, 1 integer, 4 string, 6 array, 7 object. Even two nulls count as
    // incomparable.
    const std::vector<FailRow> rows = {
        {"1", R"("1")", "unknown type matches of config items: 1, 4", "null"},
        {"null", "null", "unknown type matches of config items: 0, 0", "null"},
        {R"({"a":null})", R"({"a":null})", "unknown type matches of config items: 0, 0",
         R"({"a":null})"},
        {"[1]", R"({"a":1})", "unknown type matches of config items: 6, 7", "null"},
        // Members are walked in sorted order; the first failure ends the walk.
        {R"({"a":1,"b":[1],"c":1})", R"({"a":1,"b":1,"c":2})",
         "unknown type matches of config items: 6, 1", R"({"a":0,"b":null})"},
    };
    for (const FailRow& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " against " + row.second);
        // A fresh capture for each row, so each row is checked against only its own warning.
        LogCapture log({"vexa.system.config"});
        Json::Value res;
        EXPECT_FALSE(ConfigComparator::compareConfig(jsonOf(row.first), jsonOf(row.second), res));
        EXPECT_EQ(std::vector<std::string>{row.warning}, log.messages());
        EXPECT_EQ(row.res, util::to_compact_json_text(res));
    }
}

}  // namespace
}  // namespace vexa::system::config
