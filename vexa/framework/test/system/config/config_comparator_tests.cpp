// Item-by-item comparison of two JSON configurations: scalars, a missing side, objects by key
// (nested too) and arrays by index.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "system/config/config_comparator.h"

namespace vexa::system::config::test {

// One res is reused across the steps; each later step resets it to null first, so members left
// from an earlier step cannot be counted.
TEST(ConfigComparator, compareConfig) {
    Json::Value first;
    Json::Value second;
    Json::Value res;
    std::vector<std::string> resNames;

    // Equal scalars of each kind are the same.
    first["item_a"] = 1;
    second["item_a"] = 1;
    ASSERT_TRUE(ConfigComparator::compareConfig(first, second, res));
    resNames = res.getMemberNames();
    ASSERT_EQ(1, resNames.size());
    ASSERT_TRUE(res.isMember("item_a") && res["item_a"].isInt());
    ASSERT_EQ(ConfigItemCompareStateSame, res["item_a"].asInt());

    // Assigning over item_a replaces its value, so each side still holds a single member and res
    // gets one key.
    first["item_a"] = 99.01;
    second["item_a"] = 99.01;
    res = Json::Value();
    ASSERT_TRUE(ConfigComparator::compareConfig(first, second, res));
    resNames = res.getMemberNames();
    ASSERT_EQ(1, resNames.size());
    ASSERT_TRUE(res.isMember("item_a") && res["item_a"].isInt());
    ASSERT_EQ(ConfigItemCompareStateSame, res["item_a"].asInt());

    first["item_a"] = false;
    second["item_a"] = false;
    res = Json::Value();
    ASSERT_TRUE(ConfigComparator::compareConfig(first, second, res));
    resNames = res.getMemberNames();
    ASSERT_EQ(1, resNames.size());
    ASSERT_TRUE(res.isMember("item_a") && res["item_a"].isInt());
    ASSERT_EQ(ConfigItemCompareStateSame, res["item_a"].asInt());

    first["item_a"] = "abc";
    second["item_a"] = "abc";
    res = Json::Value();
    ASSERT_TRUE(ConfigComparator::compareConfig(first, second, res));
    resNames = res.getMemberNames();
    ASSERT_EQ(1, resNames.size());
    ASSERT_TRUE(res.isMember("item_a") && res["item_a"].isInt());
    ASSERT_EQ(ConfigItemCompareStateSame, res["item_a"].asInt());

    // Unequal scalars differ.
    first["item_a"] = 1;
    second["item_a"] = 2;
    res = Json::Value();
    ASSERT_TRUE(ConfigComparator::compareConfig(first, second, res));
    resNames = res.getMemberNames();
    ASSERT_EQ(1, resNames.size());
    ASSERT_TRUE(res.isMember("item_a") && res["item_a"].isInt());
    ASSERT_EQ(ConfigItemCompareStateDifferent, res["item_a"].asInt());

    // A missing second side makes the whole first side its own: one state, not an object.
    second = Json::Value();
    res = Json::Value();
    ASSERT_TRUE(ConfigComparator::compareConfig(first, second, res));
    ASSERT_TRUE(res.isInt());
    ASSERT_EQ(ConfigItemCompareStateMonopolyOfFirst, res.asInt());

    // Keys of one side only.
    second["item_b"] = 1;
    res = Json::Value();
    ASSERT_TRUE(ConfigComparator::compareConfig(first, second, res));
    resNames = res.getMemberNames();
    ASSERT_EQ(2, resNames.size());
    ASSERT_TRUE(res.isMember("item_a") && res["item_a"].isInt());
    ASSERT_EQ(ConfigItemCompareStateMonopolyOfFirst, res["item_a"].asInt());
    ASSERT_TRUE(res.isMember("item_b") && res["item_b"].isInt());
    ASSERT_EQ(ConfigItemCompareStateMonopolyOfSecond, res["item_b"].asInt());

    // Nested objects are compared at their own depth.
    first = Json::Value();
    second = Json::Value();
    // first.item_a is {item_a_1: 1} and second.item_a is {item_a_1: 2, item_a_2: 1}; res.item_a
    // becomes an object with a state per inner key: item_a_1 different, item_a_2 only in second.
    first["item_a"]["item_a_1"] = 1;
    second["item_a"]["item_a_1"] = 2;
    second["item_a"]["item_a_2"] = 1;
    res = Json::Value();
    ASSERT_TRUE(ConfigComparator::compareConfig(first, second, res));
    resNames = res.getMemberNames();
    ASSERT_EQ(1, resNames.size());
    ASSERT_TRUE(res.isMember("item_a") && res["item_a"].isObject());
    resNames = res["item_a"].getMemberNames();
    ASSERT_EQ(2, resNames.size());
    ASSERT_TRUE(res["item_a"].isMember("item_a_1") && res["item_a"]["item_a_1"].asInt());
    ASSERT_EQ(ConfigItemCompareStateDifferent, res["item_a"]["item_a_1"].asInt());
    ASSERT_TRUE(res["item_a"].isMember("item_a_2") && res["item_a"]["item_a_2"].asInt());
    ASSERT_EQ(ConfigItemCompareStateMonopolyOfSecond, res["item_a"]["item_a_2"].asInt());

    // Arrays are compared element by element up to the longer one.
    first = Json::Value();
    second = Json::Value();
    // append on a null member makes it an array: first [1, 2] against second [1, 3, "123"].
    first["item_a"].append(1);
    first["item_a"].append(2);
    second["item_a"].append(1);
    second["item_a"].append(3);
    second["item_a"].append("123");
    res = Json::Value();
    ASSERT_TRUE(ConfigComparator::compareConfig(first, second, res));
    ASSERT_TRUE(res.isMember("item_a") && res["item_a"].isArray());
    // Index 0 is 1 against 1, index 1 is 2 against 3, and index 2 exists in second only, so three
    // states.
    ASSERT_EQ(3, res["item_a"].size());
    // Json::UInt(0) picks the index overload; a bare 0 literal is ambiguous with the const char*
    // key overload in jsoncpp.
    ASSERT_EQ(ConfigItemCompareStateSame, res["item_a"][Json::UInt(0)].asInt());
    ASSERT_EQ(ConfigItemCompareStateDifferent, res["item_a"][1].asInt());
    ASSERT_EQ(ConfigItemCompareStateMonopolyOfSecond, res["item_a"][2].asInt());
}

}  // namespace vexa::system::config::test
