// Item-by-item comparison of two JSON configurations. The result has the shape of the inputs:
// an object where both hold objects, an array where both hold arrays, and one state number
// (ConfigItemCompareState) for every other item.
#pragma once

namespace Json {
class Value;
}

namespace vexa::system::config {

enum ConfigItemCompareState {
    ConfigItemCompareStateSame = 0,
    ConfigItemCompareStateDifferent = 1,
    // Present (not null) only in the first configuration.
    ConfigItemCompareStateMonopolyOfFirst = 2,
    ConfigItemCompareStateMonopolyOfSecond = 3,
};

class ConfigComparator {
public:
    // Fills `res` (expected null on entry) and returns true; false, with a warning naming the two
    // JSON types, as soon as two corresponding items cannot be compared (a number against a
    // text, a container against a scalar, null against null). `res` then holds what was written
    // before the stop.
    static bool compareConfig(const Json::Value& first, const Json::Value& second,
                              Json::Value& res);
};

}  // namespace vexa::system::config
