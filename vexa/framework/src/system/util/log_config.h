// The logging set-up of a process as one document: the manager's global filter, the console
// appender, file appenders and appenders that publish records on diagnosis topics. Read and
// written through ConfigParser (log_config_parser.h) and applied with LogManager::configWith.
// Fields carry the names of their JSON keys.
#pragma once

#include <string>
#include <vector>

#include "system/util/log_level.h"

namespace vexa::system::util {

// A level and the exclude and include source lists (names or dotted prefixes).
struct LogAppenderConfig {
    LogLevel logLevel = info;
    std::vector<std::string> excludeLogSources;
    std::vector<std::string> includeLogSources;
};

struct FileLogAppenderConfig : LogAppenderConfig {
    std::string filename;
    bool append = true;
    unsigned short max_file_size_MB = 1;
    unsigned short max_backup_index = 5;
    bool encrypt = false;
};

struct DiagnosisPublisherLogAppenderConfig : LogAppenderConfig {
    std::string topic;
};

struct LogConfig {
    // The manager's own filter.
    LogAppenderConfig global;
    LogAppenderConfig console;
    std::vector<FileLogAppenderConfig> files;
    std::vector<DiagnosisPublisherLogAppenderConfig> diagnosis_publishers;
};

bool operator==(const LogAppenderConfig& a, const LogAppenderConfig& b);
bool operator==(const FileLogAppenderConfig& a, const FileLogAppenderConfig& b);
bool operator==(const DiagnosisPublisherLogAppenderConfig& a,
                const DiagnosisPublisherLogAppenderConfig& b);
bool operator==(const LogConfig& a, const LogConfig& b);

}  // namespace vexa::system::util
