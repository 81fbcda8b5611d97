#include "system/util/json_text.h"

#include <memory>

#include <json/reader.h>
#include <json/writer.h>

namespace vexa::system::util {

std::string to_compact_json_text(const Json::Value& value) {
    // Never destroyed: JSON log records may be built while the process shuts down.
    static const Json::StreamWriterBuilder* const compact = [] {
        auto* builder = new Json::StreamWriterBuilder();
        (*builder)["indentation"] = "";
        (*builder)["commentStyle"] = "None";
        return builder;
    }();
    std::string text = Json::writeString(*compact, value);
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

bool parse_json_text(const char* begin, const char* end, Json::Value& document,
                     std::string* errors) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(begin, end, &document, errors);
}

}  // namespace vexa::system::util
