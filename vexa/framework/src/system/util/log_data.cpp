#include "system/util/log_data.h"

#include <sys/time.h>

#include <cstdint>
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

// Set when this thread's cached time text is gone: records made while the thread (or, for the
// main thread, the process) ends still get their time, uncached.
thread_local bool t_timeCacheGone = false;

struct TimeCache {
    ~TimeCache() { t_timeCacheGone = true; }

    detail::LocalTimeText texts;
};

timeval wall_clock_now() {
    timeval now;
    ::gettimeofday(&now, nullptr);
    return now;
}

// Points `time` at the local time text of now. A thread that logs often makes many records within
// one millisecond; they share one text, and a record that already holds it is left alone.
void set_local_time_text(boost::shared_ptr<const std::string>& time) {
    const timeval now = wall_clock_now();
    const auto seconds = static_cast<int64_t>(now.tv_sec);
    const auto microseconds = static_cast<int64_t>(now.tv_usec);
    if (t_timeCacheGone) {
        time =
            boost::make_shared<const std::string>(detail::format_local_time(seconds, microseconds));
        return;
    }
    thread_local TimeCache cache;
    const boost::shared_ptr<const std::string>& text = cache.texts.at(seconds, microseconds);
    if (time != text) {
        time = text;
    }
}

std::string text_of(const char* text, std::size_t length) {
    return text == nullptr ? std::string() : std::string(text, length);
}

std::string text_of(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

namespace detail {

const boost::shared_ptr<const std::string>& LocalTimeText::at(int64_t seconds,
                                                              int64_t microseconds) {
    const int64_t millisecond = microseconds / 1000;
    if (seconds != second_) {
        // The text of the second's first millisecond, less its three digits.
        std::string start = format_local_time(seconds, 0);
        start.resize(start.size() - 3);
        prefix_.swap(start);
        second_ = seconds;
        millisecond_ = -1;
    }
    if (millisecond != millisecond_) {
        std::string text;
        text.reserve(prefix_.size() + 3);
        text.append(prefix_);
        text.push_back(static_cast<char>('0' + millisecond / 100));
        text.push_back(static_cast<char>('0' + millisecond / 10 % 10));
        text.push_back(static_cast<char>('0' + millisecond % 10));
        text_ = boost::make_shared<const std::string>(std::move(text));
        millisecond_ = millisecond;
    }
    return text_;
}

}  // namespace detail

const boost::shared_ptr<Json::Value> LogData::s_spNullJsonLog = null_json_log();

LogData::LogData() : LogData(std::string(), debug) {}

LogData::LogData(const std::string& source, LogLevel level)
    : source_(boost::make_shared<const std::string>(source)),
      level_(level),
      isJsonLog_(false),
      jsonLog_(null_json_log()) {
    set_local_time_text(time_);
}

LogData::LogData(const std::string& source, LogLevel level, const char* text, std::size_t length)
    : LogData(source, level) {
    message_ = text_of(text, length);
}

LogData::LogData(boost::shared_ptr<const std::string> source, LogLevel level, const char* text,
                 std::size_t length)
    : source_(source ? std::move(source) : boost::make_shared<const std::string>()),
      level_(level),
      isJsonLog_(false),
      jsonLog_(null_json_log()),
      message_(text_of(text, length)) {
    set_local_time_text(time_);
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

LogData::LogData(Untimed, boost::shared_ptr<const std::string> source, LogLevel level,
                 const char* text, std::size_t length)
    : source_(source ? std::move(source) : boost::make_shared<const std::string>()),
      level_(level),
      isJsonLog_(false),
      jsonLog_(null_json_log()),
      message_(text_of(text, length)) {
    const timeval now = wall_clock_now();
    stampSeconds_ = static_cast<int64_t>(now.tv_sec);
    stampMicroseconds_ = static_cast<int64_t>(now.tv_usec);
    timed_ = false;
}

void LogData::refill_(const boost::shared_ptr<const std::string>& source, LogLevel level,
                      const char* text, std::size_t length) {
    // The source is replaced only when it changes: a reused record mostly comes back to the scope
    // it had, and each replacement costs atomic count updates on a name other threads share.
    if (!source) {
        source_ = boost::make_shared<const std::string>();
    } else if (source_ != source) {
        source_ = source;
    }
    level_ = level;
    // The previous text is released on the worker, which wrote it and will write the next one.
    const timeval now = wall_clock_now();
    stampSeconds_ = static_cast<int64_t>(now.tv_sec);
    stampMicroseconds_ = static_cast<int64_t>(now.tv_usec);
    timed_ = false;
    isJsonLog_ = false;
    if (jsonLog_ != null_json_log()) {
        jsonLog_ = null_json_log();
    }
    if (text == nullptr) {
        message_.clear();
    } else {
        message_.assign(text, length);
    }
}

void LogData::writeTime_(detail::LocalTimeText& texts) {
    if (timed_) {
        return;
    }
    timed_ = true;
    try {
        const boost::shared_ptr<const std::string>& text =
            texts.at(stampSeconds_, stampMicroseconds_);
        if (time_ != text) {
            time_ = text;
        }
    } catch (const std::exception&) {
        // An instant without calendar fields (a clock set beyond the year range) has no text.
        time_ = boost::make_shared<const std::string>();
    }
}

bool LogData::isReusable_() const {
    // Larger buffers are given back: a reused record keeps its message buffer.
    constexpr std::size_t kLargestKeptMessage = 256;
    return !isJsonLog_ && message_.capacity() <= kLargestKeptMessage;
}

void LogData::setTextLog(const char* text, std::size_t length) {
    setTextLog(text_of(text, length));
}

void LogData::setTextLog(const char* text) {
    setTextLog(text_of(text));
}

void LogData::setSource(const std::string& source) {
    source_ = boost::make_shared<const std::string>(source);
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
