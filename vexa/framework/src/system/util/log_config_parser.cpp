/*
 * Converts the logging configuration between JSON and the structs of log_config.h. Object parsers
 * read each key through ConfigFields, either with a default or as required. Derived appender
 * parsers first parse the base fields from the same node. Arrays go through `parse_entries` and
 * `generate_entries`, which hand each element to its entry type's ConfigParser. Parsing stops at
 * the first refused field because of the `&&` chains, so fields parsed before it keep their new
 * values. Generating always writes every field, defaults included.
 */
#include "system/util/log_config_parser.h"

#include <stdexcept>

#include <json/value.h>

namespace vexa::system::config {

namespace {

using util::DiagnosisPublisherLogAppenderConfig;
using util::FileLogAppenderConfig;
using util::LogAppenderConfig;
using util::LogConfig;
using util::LogLevel;

template <typename Entry>
bool parse_entries(const Json::Value& node, std::vector<Entry>& out) {
    // Null is accepted as an empty list: `out` is still cleared, and the loop runs zero times
    // because a null value has size 0.
    if (!node.isNull() && !node.isArray()) {
        return configError(node, "Failed to parse array: config node is not a JSON array");
    }
    // Clearing first means earlier contents of `out` never mix with the parsed entries.
    out.clear();
    for (Json::ArrayIndex i = 0; i < node.size(); ++i) {
        // A fresh entry for each element, so absent keys get the defaults of log_config.h and not
        // the previous element's values.
        Entry entry;
        if (!ConfigParser<Entry>::parse(node[i], entry)) {
            return false;
        }
        out.push_back(entry);
    }
    return true;
}

template <typename Entry>
Json::Value generate_entries(const std::vector<Entry>& entries, bool flag) {
    // An empty vector gives [] rather than null.
    Json::Value result(Json::arrayValue);
    for (const Entry& entry : entries) {
        result.append(ConfigParser<Entry>::generate(entry, flag));
    }
    return result;
}

}  // namespace

bool ConfigParser<LogLevel>::parse(const Json::Value& node, LogLevel& out) {
    if (!node.isString()) {
        return false;
    }
    const std::string name = node.asString();
    // An exact, case-sensitive match against the five names, so "INFO" or "Info" is refused.
    for (LogLevel level : {util::debug, util::info, util::warn, util::error, util::fatal}) {
        if (name == util::log_level_name(level)) {
            out = level;
            return true;
        }
    }
    return false;
}

Json::Value ConfigParser<LogLevel>::generate(const LogLevel& value, bool) {
    const char* name = util::log_level_name(value);
    // A level outside debug..fatal, for example 7, has no name, so generation throws instead of
    // writing null.
    if (name == nullptr) {
        throw std::invalid_argument("invalid log level");
    }
    return Json::Value(name);
}

bool ConfigParser<LogAppenderConfig>::parse(const Json::Value& node, LogAppenderConfig& out) {
    const ConfigFields fields(node);
    return fields.withDefault("logLevel", out.logLevel, util::info) &&
           fields.withDefault("excludeLogSources", out.excludeLogSources, {}) &&
           fields.withDefault("includeLogSources", out.includeLogSources, {});
}

Json::Value ConfigParser<LogAppenderConfig>::generate(const LogAppenderConfig& value, bool flag) {
    Json::Value result(Json::objectValue);
    result["logLevel"] = ConfigParser<LogLevel>::generate(value.logLevel, flag);
    generateJsonOfConfig(value.excludeLogSources, result, "excludeLogSources", flag);
    generateJsonOfConfig(value.includeLogSources, result, "includeLogSources", flag);
    return result;
}

bool ConfigParser<FileLogAppenderConfig>::parse(const Json::Value& node,
                                                FileLogAppenderConfig& out) {
    const ConfigFields fields(node);
    // The base fields are parsed from the same object first, so a file entry holds logLevel and
    // the source lists next to filename. A missing filename fails after those have already been
    // written.
    return ConfigParser<LogAppenderConfig>::parse(node, out) &&
           fields.required("filename", out.filename) &&
           fields.withDefault("append", out.append, true) &&
           fields.withDefault<unsigned short>("max_file_size_MB", out.max_file_size_MB, 1) &&
           fields.withDefault<unsigned short>("max_backup_index", out.max_backup_index, 5) &&
           fields.withDefault("encrypt", out.encrypt, false);
}

Json::Value ConfigParser<FileLogAppenderConfig>::generate(const FileLogAppenderConfig& value,
                                                          bool flag) {
    // Builds on the base object, so each file entry comes out as one flat object with all its
    // keys.
    Json::Value result = ConfigParser<LogAppenderConfig>::generate(value, flag);
    result["filename"] = ConfigParser<std::string>::generate(value.filename, flag);
    result["append"] = ConfigParser<bool>::generate(value.append, flag);
    result["max_file_size_MB"] =
        ConfigParser<unsigned short>::generate(value.max_file_size_MB, flag);
    result["max_backup_index"] =
        ConfigParser<unsigned short>::generate(value.max_backup_index, flag);
    result["encrypt"] = ConfigParser<bool>::generate(value.encrypt, flag);
    return result;
}

bool ConfigParser<DiagnosisPublisherLogAppenderConfig>::parse(
    const Json::Value& node, DiagnosisPublisherLogAppenderConfig& out) {
    // The same order as for file entries: base fields first, then the required topic.
    return ConfigParser<LogAppenderConfig>::parse(node, out) &&
           ConfigFields(node).required("topic", out.topic);
}

Json::Value ConfigParser<DiagnosisPublisherLogAppenderConfig>::generate(
    const DiagnosisPublisherLogAppenderConfig& value, bool flag) {
    Json::Value result = ConfigParser<LogAppenderConfig>::generate(value, flag);
    result["topic"] = ConfigParser<std::string>::generate(value.topic, flag);
    return result;
}

bool ConfigParser<std::vector<FileLogAppenderConfig>>::parse(
    const Json::Value& node, std::vector<FileLogAppenderConfig>& out) {
    return parse_entries(node, out);
}

Json::Value ConfigParser<std::vector<FileLogAppenderConfig>>::generate(
    const std::vector<FileLogAppenderConfig>& value, bool flag) {
    return generate_entries(value, flag);
}

bool ConfigParser<std::vector<DiagnosisPublisherLogAppenderConfig>>::parse(
    const Json::Value& node, std::vector<DiagnosisPublisherLogAppenderConfig>& out) {
    return parse_entries(node, out);
}

Json::Value ConfigParser<std::vector<DiagnosisPublisherLogAppenderConfig>>::generate(
    const std::vector<DiagnosisPublisherLogAppenderConfig>& value, bool flag) {
    return generate_entries(value, flag);
}

bool ConfigParser<LogConfig>::parse(const Json::Value& node, LogConfig& out) {
    const ConfigFields fields(node);
    // The four keys are read in this order, and the first refused one ends the parse.
    return fields.required("global", out.global) && fields.required("console", out.console) &&
           fields.required("files", out.files) &&
           fields.required("diagnosis_publishers", out.diagnosis_publishers);
}

Json::Value ConfigParser<LogConfig>::generate(const LogConfig& value, bool flag) {
    Json::Value result(Json::objectValue);
    result["global"] = ConfigParser<LogAppenderConfig>::generate(value.global, flag);
    result["console"] = ConfigParser<LogAppenderConfig>::generate(value.console, flag);
    // Calls `generate_entries` directly, which produces the same arrays as the vector parsers'
    // `generate`.
    result["files"] = generate_entries(value.files, flag);
    result["diagnosis_publishers"] = generate_entries(value.diagnosis_publishers, flag);
    return result;
}

}  // namespace vexa::system::config
