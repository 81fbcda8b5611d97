// The starting value of a JSON log record: callers fill the object and hand it to a log scope,
// which takes the payload only when the record passes the filter.
#pragma once

#include <memory>

namespace Json {
class Value;
}

namespace vexa::system::util {

// A new, empty JSON object.
std::unique_ptr<Json::Value> makeUniqueJsonLog();

}  // namespace vexa::system::util
