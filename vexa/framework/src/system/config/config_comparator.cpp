/*
 * Walks two JSON configurations side by side and writes one state number per leaf into a result of
 * the same shape. It recurses through objects by member name and through arrays by index. Nullness
 * decides presence, and the pairing of types decides whether a leaf can be compared. Any pair
 * outside those rules stops the whole walk.
 */
#include "system/config/config_comparator.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <json/value.h>

#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.config");

namespace vexa::system::config {

namespace {

// Only scalars of the same kind are compared; a number against a bool or a text falls through to
// the warning below.
bool comparable_scalars(const Json::Value& first, const Json::Value& second) {
    return (first.isNumeric() && second.isNumeric()) || (first.isBool() && second.isBool()) ||
           (first.isString() && second.isString());
}

// The sorted copies are what std::set_union and std::binary_search below require.
std::vector<std::string> sorted_member_names(const Json::Value& value) {
    std::vector<std::string> names = value.getMemberNames();
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool ConfigComparator::compareConfig(const Json::Value& first, const Json::Value& second,
                                     Json::Value& res) {
    // Null counts as absent, so a key that is null on one side is reported as owned by the other
    // side.
    if (first.isNull() && !second.isNull()) {
        res = ConfigItemCompareStateMonopolyOfSecond;
        return true;
    }
    if (!first.isNull() && second.isNull()) {
        res = ConfigItemCompareStateMonopolyOfFirst;
        return true;
    }
    if (comparable_scalars(first, second)) {
        // JsonCpp's equality also requires the same value type: 1 and 1.0 differ.
        res = first == second ? ConfigItemCompareStateSame : ConfigItemCompareStateDifferent;
        return true;
    }
    // For first {"a":1,"b":true} and second {"b":false,"c":"x"}, the union is a, b, c and res
    // becomes {"a":2,"b":1,"c":3}. Two empty objects leave res untouched and return true.
    if (first.isObject() && second.isObject()) {
        const std::vector<std::string> firstNames = sorted_member_names(first);
        const std::vector<std::string> secondNames = sorted_member_names(second);
        std::vector<std::string> names;
        std::set_union(firstNames.begin(), firstNames.end(), secondNames.begin(), secondNames.end(),
                       std::back_inserter(names));
        for (const std::string& name : names) {
            const bool inFirst = std::binary_search(firstNames.begin(), firstNames.end(), name);
            const bool inSecond = std::binary_search(secondNames.begin(), secondNames.end(), name);
            if (!inSecond) {
                res[name] = ConfigItemCompareStateMonopolyOfFirst;
            } else if (!inFirst) {
                res[name] = ConfigItemCompareStateMonopolyOfSecond;
            } else {
                res[name] = Json::Value();
                if (!compareConfig(first[name], second[name], res[name])) {
                    return false;
                }
            }
        }
        return true;
    }
    if (first.isArray() && second.isArray()) {
        res = Json::Value(Json::arrayValue);
        // The shorter array is padded with null through get(), so [1,2] against [1] gives [0,2].
        const Json::ArrayIndex size = std::max(first.size(), second.size());
        for (Json::ArrayIndex i = 0; i < size; ++i) {
            if (!compareConfig(first.get(i, Json::Value()), second.get(i, Json::Value()), res[i])) {
                return false;
            }
        }
        return true;
    }
    // This is also reached for null against null, so two arrays that both hold null at one index
    // fail.
    s_logger.warn_out("unknown type matches of config items: %d, %d",
                      static_cast<int>(first.type()), static_cast<int>(second.type()));
    return false;
}

}  // namespace vexa::system::config
