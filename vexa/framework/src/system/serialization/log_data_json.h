// JSON forms of log levels (their names) and log records ("logSource", "logLevel", "isJsonLog",
// then "jsonOfLog" or "stringOfLog"); the record's time is not written, a read record gets the
// time of reading. Logging sits below the JSON forms, so its forms live here rather than beside
// their types.
#pragma once

#include <boost/shared_ptr.hpp>

#include "system/serialization/json_serializer.h"
#include "system/util/log_data.h"
#include "system/util/log_level.h"

namespace vexa::system::serialization::json {

// Throws std::runtime_error "unknown log level" for a value outside debug..fatal, and on reading
// for a name other than the five; "value of log level is not string" for a non-string.
template <>
class Serializer<util::LogLevel> {
public:
    static Json::Value serialize(const util::LogLevel& value);
    static util::LogLevel deserialize(const Json::Value& value);
};

template <>
class Serializer<util::LogData> {
public:
    static Json::Value serialize(const util::LogData& value);
    static util::LogData deserialize(const Json::Value& value);
    static void serializeHelp(const util::LogData& value, Json::Value& json);
    static void deserializeHelp(const Json::Value& json, util::LogData& value);
};

// A null pointer is written as JSON null.
template <>
class Serializer<boost::shared_ptr<const util::LogData>> {
public:
    static Json::Value serialize(const boost::shared_ptr<const util::LogData>& value);
    static boost::shared_ptr<const util::LogData> deserialize(const Json::Value& value);
};

template <>
class Serializer<boost::shared_ptr<util::LogData>> {
public:
    static Json::Value serialize(const boost::shared_ptr<util::LogData>& value);
    static boost::shared_ptr<util::LogData> deserialize(const Json::Value& value);
};

}  // namespace vexa::system::serialization::json
