/*
 * Wraps the JsonCpp writer and reader: compact one-line output, with or without raw UTF-8, and
 * parsing either through a reader built for each call or one kept by a JsonTextReader. The two
 * writer configurations are built once, on first use, and shared by every later call.
 */
#include "system/util/json_text.h"

#include <memory>

#include <json/reader.h>
#include <json/writer.h>

namespace vexa::system::util {

namespace {

// Never destroyed: JSON log records may be built while the process shuts down.
const Json::StreamWriterBuilder& compact_writer(bool utf8) {
    static const auto make = [](bool emitUtf8) {
        auto* builder = new Json::StreamWriterBuilder();
        (*builder)["indentation"] = "";
        (*builder)["commentStyle"] = "None";
        // Left unset otherwise, so the plain compact form escapes bytes of 0x80 and above.
        if (emitUtf8) {
            (*builder)["emitUTF8"] = true;
        }
        return builder;
    };
    static const Json::StreamWriterBuilder* const compact = make(false);
    static const Json::StreamWriterBuilder* const compactUtf8 = make(true);
    return utf8 ? *compactUtf8 : *compact;
}

std::string compact_text(const Json::Value& value, bool utf8) {
    std::string text = Json::writeString(compact_writer(utf8), value);
    // Drops a trailing line feed if the writer produced one, keeping the result to a single line.
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// Returns an owned reader; each caller wraps it in a unique_ptr.
Json::CharReader* new_reader(bool collectComments) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = collectComments;
    return builder.newCharReader();
}

}  // namespace

std::string to_compact_json_text(const Json::Value& value) {
    return compact_text(value, false);
}

std::string to_compact_utf8_json_text(const Json::Value& value) {
    return compact_text(value, true);
}

std::string json_real_text(double value) {
    return Json::valueToString(value);
}

bool parse_json_text(const char* begin, const char* end, Json::Value& document,
                     std::string* errors) {
    // Builds a fresh reader on each call, with comments collected; JsonTextReader avoids this cost
    // for repeated parses.
    const std::unique_ptr<Json::CharReader> reader(new_reader(true));
    return reader->parse(begin, end, &document, errors);
}

JsonTextReader::JsonTextReader() : reader_(new_reader(false)) {}

JsonTextReader::~JsonTextReader() = default;

bool JsonTextReader::parse(const char* begin, const char* end, Json::Value& document,
                           std::string* errors) {
    return reader_->parse(begin, end, &document, errors);
}

}  // namespace vexa::system::util
