// JSON documents as text: the compact one-line form records and stored values use, and the
// reader every text-to-JSON path shares (comments collected, as documents may carry them).
#pragma once

#include <string>

namespace Json {
class Value;
}

namespace vexa::system::serialization::json {

// One line without spaces and without a closing line feed.
std::string to_compact_text(const Json::Value& value);

// Parses one document from [begin, end). On failure returns false and, when `errors` is given,
// fills it with the reader's messages.
bool parse_text(const char* begin, const char* end, Json::Value& document,
                std::string* errors = nullptr);

}  // namespace vexa::system::serialization::json
