// Member form for a field that holds any JSON value (free-form event data, private configuration
// documents): written and read unchanged, null when absent. Pass it as the third argument of a
// record field; include it only from source files.
#pragma once

#include <json/value.h>

namespace vexa::system::serialization::json {

struct JsonValueForm {
    static Json::Value write(const Json::Value& value) { return value; }
    static Json::Value read(const Json::Value& json) { return json; }
};

}  // namespace vexa::system::serialization::json
