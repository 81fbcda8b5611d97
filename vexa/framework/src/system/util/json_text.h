// JSON documents as text: the compact one-line form that records and stored values use, and the
// reader every text-to-JSON path shares (comments collected, as documents may carry them). The one
// door to the JsonCpp reader and writer; it sits below logging, whose JSON records need it.
#pragma once

#include <string>

namespace Json {
class Value;
}

namespace vexa::system::util {

// One line without spaces and without a closing line feed.
std::string to_compact_json_text(const Json::Value& value);

// Parses one document from [begin, end). On failure returns false and, when `errors` is given,
// fills it with the reader's messages.
bool parse_json_text(const char* begin, const char* end, Json::Value& document,
                     std::string* errors = nullptr);

}  // namespace vexa::system::util
