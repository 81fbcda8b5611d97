/*
 * Converts log levels and log records to JSON and back, plus two shared-pointer wrappers. Levels
 * travel as the names util::log_level_name gives. A record is written by serializeHelp and read by
 * deserializeHelp, which builds a new LogData from source and level and then sets either the JSON
 * or the text body. Both pointer readers allocate a fresh record and fill it through
 * deserializeHelp, the const one by delegating.
 */
#include "system/serialization/log_data_json.h"

#include <stdexcept>

#include <json/value.h>
#include <boost/make_shared.hpp>

#include "system/util/log_scope.h"

// The JSON module's scope exists for configuration by name; serializers report failures only by
// exceptions and never log. It sits with the forms of the logging types because the JSON base
// (the Serializer family, scalar and byte-vector forms) lies below logging.
static vexa::system::util::LogScope s_logger("vexa.system.serialization.json");

namespace vexa::system::serialization::json {

using util::LogData;
using util::LogLevel;

Json::Value Serializer<LogLevel>::serialize(const LogLevel& value) {
    const char* name = util::log_level_name(value);
    if (name == nullptr) {
        throw std::runtime_error("unknown log level");
    }
    return Json::Value(name);
}

LogLevel Serializer<LogLevel>::deserialize(const Json::Value& value) {
    if (!value.isString()) {
        throw std::runtime_error("value of log level is not string");
    }
    const std::string name = value.asString();
    // Tries the five levels in order and returns the first whose name matches exactly.
    for (LogLevel level : {util::debug, util::info, util::warn, util::error, util::fatal}) {
        if (name == util::log_level_name(level)) {
            return level;
        }
    }
    throw std::runtime_error("unknown log level");
}

Json::Value Serializer<LogData>::serialize(const LogData& value) {
    Json::Value json;
    serializeHelp(value, json);
    return json;
}

LogData Serializer<LogData>::deserialize(const Json::Value& value) {
    LogData record;
    deserializeHelp(value, record);
    return record;
}

void Serializer<LogData>::serializeHelp(const LogData& value, Json::Value& json) {
    json["logSource"] = value.getSource();
    json["logLevel"] = Serializer<LogLevel>::serialize(value.getLogLevel());
    json["isJsonLog"] = value.isJsonLog();
    // Only one body key is written, chosen by the same flag the reader checks first.
    if (value.isJsonLog()) {
        json["jsonOfLog"] = *value.getJsonLog();
    } else {
        json["stringOfLog"] = value.getMessage();
    }
}

void Serializer<LogData>::deserializeHelp(const Json::Value& json, LogData& value) {
    const std::string source = json["logSource"].asString();
    // Reading the level before the assignment means a bad level throws while value is still
    // unchanged.
    const LogLevel level = Serializer<LogLevel>::deserialize(json["logLevel"]);
    // The time is not carried: a read record is stamped with the time of reading.
    value = LogData(source, level);
    // A missing flag reads as false and a missing "stringOfLog" as empty text.
    if (json["isJsonLog"].asBool()) {
        value.setJsonLog(json["jsonOfLog"]);
    } else {
        value.setTextLog(json["stringOfLog"].asString());
    }
}

Json::Value Serializer<boost::shared_ptr<const LogData>>::serialize(
    const boost::shared_ptr<const LogData>& value) {
    return value ? Serializer<LogData>::serialize(*value) : Json::Value();
}

boost::shared_ptr<const LogData> Serializer<boost::shared_ptr<const LogData>>::deserialize(
    const Json::Value& value) {
    return Serializer<boost::shared_ptr<LogData>>::deserialize(value);
}

Json::Value Serializer<boost::shared_ptr<LogData>>::serialize(
    const boost::shared_ptr<LogData>& value) {
    return value ? Serializer<LogData>::serialize(*value) : Json::Value();
}

boost::shared_ptr<LogData> Serializer<boost::shared_ptr<LogData>>::deserialize(
    const Json::Value& value) {
    // A JSON null, as written for a null pointer, does not come back as null: its "logLevel" is
    // not a string, so level reading throws.
    auto record = boost::make_shared<LogData>();
    Serializer<LogData>::deserializeHelp(value, *record);
    return record;
}

}  // namespace vexa::system::serialization::json
