// The options type of the dynamic configuration tests: an age (a number, or a text with units)
// and a name, both kept when an update leaves them out.
#pragma once

#include <string>

#include <json/value.h>

#include "system/config/config_parser.h"
#include "system/util/units.h"

namespace vexa::system::config {

// A component's options: an age (a number, or a text with units) and a name.
struct DispatchTestConfig {
    int age = -1;
    std::string name;
};

template <>
struct ConfigParser<DispatchTestConfig> {
    static inline bool parse(const Json::Value& node, DispatchTestConfig& out) {
        if (!node.isNull() && !node.isObject()) {
            return false;
        }
        if (node.isMember("age")) {
            const Json::Value& age = node["age"];
            if (age.isString()) {
                if (!util::try_parse_with_unit<int>(age.asString(), out.age)) {
                    return false;
                }
            } else if (age.isNumeric()) {
                out.age = age.asInt();
            } else {
                return false;
            }
        }
        return ConfigFields(node).ifExist("name", out.name);
    }
};

}  // namespace vexa::system::config
