// JSON documents as text: the compact one-line form that records and stored values use, and the
// reader every text-to-JSON path shares (comments collected, as documents may carry them). The one
// door to the JsonCpp reader and writer; it sits below logging, whose JSON records need it.
#pragma once

#include <memory>
#include <string>

namespace Json {
class CharReader;
class Value;
}  // namespace Json

namespace vexa::system::util {

// One line without spaces and without a closing line feed.
std::string to_compact_json_text(const Json::Value& value);

// The same line with bytes of 0x80 and above copied unchanged, so UTF-8 text travels as it is
// (the compact form escapes them); what a peer that reads the text byte for byte expects.
std::string to_compact_utf8_json_text(const Json::Value& value);

// The text of a real number as every writer above writes it.
std::string json_real_text(double value);

// Parses one document from [begin, end). On failure returns false and, when `errors` is given,
// fills it with the reader's messages.
bool parse_json_text(const char* begin, const char* end, Json::Value& document,
                     std::string* errors = nullptr);

// A reader made once for a caller that parses many documents on one thread (a stream of replies),
// so that no parse pays for building one. Peers' comments are dropped, as nothing reads them.
class JsonTextReader {
public:
    JsonTextReader();
    ~JsonTextReader();
    JsonTextReader(const JsonTextReader&) = delete;
    JsonTextReader& operator=(const JsonTextReader&) = delete;

    // As parse_json_text.
    bool parse(const char* begin, const char* end, Json::Value& document,
               std::string* errors = nullptr);

private:
    const std::unique_ptr<Json::CharReader> reader_;
};

}  // namespace vexa::system::util
