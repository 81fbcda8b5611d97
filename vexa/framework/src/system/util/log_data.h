// One log record: source name, level, local time text and either a text message or a JSON payload
// (whose compact text is kept as the message). Once handed to the LogManager a record is shared as
// boost::shared_ptr<const LogData> and never modified again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "system/util/log_level.h"

namespace Json {
class Value;
}

namespace vexa::system::util {

class LogManager;

namespace detail {

// The local time text of an instant, as posix_time::get_local_time() gives it. Instants come in
// order and many share a millisecond: they share one text, and the calendar fields are worked out
// once a second (the date and time up to the seconds are kept as a prefix of the text).
class LocalTimeText {
public:
    // Throws std::runtime_error when the seconds cannot be broken into calendar fields.
    const boost::shared_ptr<const std::string>& at(int64_t seconds, int64_t microseconds);

private:
    int64_t second_ = INT64_MIN;
    std::string prefix_;
    int64_t millisecond_ = -1;
    boost::shared_ptr<const std::string> text_;
};

}  // namespace detail

class LogData {
    // Lets only the manager name the constructor that leaves the time text to its worker.
    struct Untimed {};

public:
    // The one null payload that every text record points at, so text records never allocate one.
    static const boost::shared_ptr<Json::Value> s_spNullJsonLog;

    LogData();
    LogData(const std::string& source, LogLevel level);
    // A null `text` gives an empty message; embedded zero bytes stay in the text.
    LogData(const std::string& source, LogLevel level, const char* text, std::size_t length);
    // The same with a shared name (a LogScope's), which the record keeps instead of a copy.
    LogData(boost::shared_ptr<const std::string> source, LogLevel level, const char* text,
            std::size_t length);
    LogData(const std::string& source, LogLevel level, const char* text);
    LogData(const std::string& source, LogLevel level, const std::string& text);
    // Takes the value out of `json`, which is left empty.
    LogData(const std::string& source, LogLevel level, std::unique_ptr<Json::Value>& json);
    // A text record stamped with the current wall-clock instant whose time text is not written
    // yet: see `refill_`.
    LogData(Untimed, boost::shared_ptr<const std::string> source, LogLevel level, const char* text,
            std::size_t length);

    const std::string& getSource() const { return *source_; }
    LogLevel getLogLevel() const { return level_; }
    // Local time at construction, "YYYY-MM-DDThh:mm:ss.mmm".
    const std::string& getTime() const { return *time_; }
    bool isJsonLog() const { return isJsonLog_; }
    // The payload of a JSON record; the shared null value for a text record.
    const boost::shared_ptr<Json::Value>& getJsonLog() const { return jsonLog_; }
    // The message of a text record, or the compact text of a JSON record's payload.
    const std::string& getMessage() const { return message_; }

    // Renames the record's source, as a receiver does for records that arrive from elsewhere.
    void setSource(const std::string& source);
    void setTextLog(const char* text, std::size_t length);
    void setTextLog(const char* text);
    void setTextLog(const std::string& text);
    // Takes ownership of the value; `json` is left empty.
    void setJsonLog(std::unique_ptr<Json::Value>& json);
    void setJsonLog(const Json::Value& json);
    // Parses the text (the message becomes the compact text of the parsed value); throws
    // std::runtime_error and leaves the record as it was when the text does not parse.
    void setJsonLogByStringOfJson(const char* text, std::size_t length);
    void setJsonLogByStringOfJson(const char* text);
    void setJsonLogByStringOfJson(const std::string& text);

private:
    // The manager reuses the records that nobody holds any more, to spare an allocation per record.
    friend class LogManager;
    // Makes this record a new text record, as the constructor with the same arguments would, but
    // only stamps it with the instant: the manager's worker writes the time text (`writeTime_`)
    // before any appender sees the record, so the thread that logs never breaks a time down.
    void refill_(const boost::shared_ptr<const std::string>& source, LogLevel level,
                 const char* text, std::size_t length);
    void writeTime_(detail::LocalTimeText& texts);
    // Whether the record is worth keeping for reuse: a text record whose message buffer is small.
    bool isReusable_() const;

    void setJsonLog_(boost::shared_ptr<Json::Value> json);
    void fastJsonToString_(const Json::Value& value, std::string& out) const;

    // Name and time text are never changed in place, so records share them: a scope's records
    // its name, and the records a thread makes within one millisecond their time text.
    boost::shared_ptr<const std::string> source_;
    LogLevel level_;
    boost::shared_ptr<const std::string> time_;
    // The instant of a record whose time text the worker still has to write (`timed_` false);
    // until then `time_` holds an earlier text or nothing.
    int64_t stampSeconds_ = 0;
    int64_t stampMicroseconds_ = 0;
    bool timed_ = true;
    bool isJsonLog_;
    boost::shared_ptr<Json::Value> jsonLog_;
    std::string message_;
};

}  // namespace vexa::system::util
