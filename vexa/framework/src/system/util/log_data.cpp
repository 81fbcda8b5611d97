#include "system/util/log_data.h"

#include <cstring>
#include <stdexcept>

#include <json/value.h>
#include <boost/make_shared.hpp>

#include "system/util/json_text.h"
#include "system/util/time_utils.h"

namespace vexa::system::util {

namespace {

// Never destroyed, so a record built during static initialisation or after exit still finds it.
const boost::shared_ptr<Json::Value>& null_json_log() {
    static const auto* holder =
        new boost::shared_ptr<Json::Value>(boost::make_shared<Json::Value>());
    return *holder;
}

std::string text_of(const char* text, std::size_t length) {
    return text == nullptr ? std::string() : std::string(text, length);
}

std::string text_of(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

const boost::shared_ptr<Json::Value> LogData::s_spNullJsonLog = null_json_log();

LogData::LogData() : LogData(std::string(), debug) {}

LogData::LogData(const std::string& source, LogLevel level)
    : source_(source),
      level_(level),
      time_(posix_time::get_local_time()),
      isJsonLog_(false),
      jsonLog_(null_json_log()) {}

LogData::LogData(const std::string& source, LogLevel level, const char* text, std::size_t length)
    : LogData(source, level) {
    message_ = text_of(text, length);
}

LogData::LogData(const std::string& source, LogLevel level, const char* text)
    : LogData(source, level) {
    message_ = text_of(text);
}

LogData::LogData(const std::string& source, LogLevel level, const std::string& text)
    : LogData(source, level) {
    message_ = text;
}

LogData::LogData(const std::string& source, LogLevel level, std::unique_ptr<Json::Value>& json)
    : LogData(source, level) {
    setJsonLog(json);
}

void LogData::setTextLog(const char* text, std::size_t length) {
    setTextLog(text_of(text, length));
}

void LogData::setTextLog(const char* text) {
    setTextLog(text_of(text));
}

void LogData::setTextLog(const std::string& text) {
    message_ = text;
    isJsonLog_ = false;
    jsonLog_ = null_json_log();
}

void LogData::setJsonLog(std::unique_ptr<Json::Value>& json) {
    // A missing value is logged as JSON null rather than dereferenced.
    setJsonLog_(json ? boost::shared_ptr<Json::Value>(json.release())
                     : boost::make_shared<Json::Value>());
}

void LogData::setJsonLog(const Json::Value& json) {
    setJsonLog_(boost::make_shared<Json::Value>(json));
}

void LogData::setJsonLogByStringOfJson(const char* text, std::size_t length) {
    const char* begin = text == nullptr ? "" : text;
    const std::size_t size = text == nullptr ? 0 : length;
    auto json = boost::make_shared<Json::Value>();
    std::string errors;
    if (!parse_json_text(begin, begin + size, *json, &errors)) {
        throw std::runtime_error("LogData::setJsonLogByStringOfJson(), parse failed: " + errors);
    }
    setJsonLog_(std::move(json));
}

void LogData::setJsonLogByStringOfJson(const char* text) {
    setJsonLogByStringOfJson(text, text == nullptr ? 0 : std::strlen(text));
}

void LogData::setJsonLogByStringOfJson(const std::string& text) {
    setJsonLogByStringOfJson(text.data(), text.size());
}

void LogData::setJsonLog_(boost::shared_ptr<Json::Value> json) {
    std::string text;
    fastJsonToString_(*json, text);
    message_.swap(text);
    isJsonLog_ = true;
    jsonLog_ = std::move(json);
}

void LogData::fastJsonToString_(const Json::Value& value, std::string& out) const {
    out = to_compact_json_text(value);
}

}  // namespace vexa::system::util
