/*
 * Compares logging configurations field by field. Derived appender configs first compare their
 * shared level and source lists through the base operator, then their own fields.
 */
#include "system/util/log_config.h"

namespace vexa::system::util {

bool operator==(const LogAppenderConfig& a, const LogAppenderConfig& b) {
    // Source lists compare as ordered vectors, so [a, b] and [b, a] are unequal.
    return a.logLevel == b.logLevel && a.excludeLogSources == b.excludeLogSources &&
           a.includeLogSources == b.includeLogSources;
}

bool operator==(const FileLogAppenderConfig& a, const FileLogAppenderConfig& b) {
    return static_cast<const LogAppenderConfig&>(a) == static_cast<const LogAppenderConfig&>(b) &&
           a.filename == b.filename && a.append == b.append &&
           a.max_file_size_MB == b.max_file_size_MB && a.max_backup_index == b.max_backup_index &&
           a.encrypt == b.encrypt;
}

bool operator==(const DiagnosisPublisherLogAppenderConfig& a,
                const DiagnosisPublisherLogAppenderConfig& b) {
    return static_cast<const LogAppenderConfig&>(a) == static_cast<const LogAppenderConfig&>(b) &&
           a.topic == b.topic;
}

bool operator==(const LogConfig& a, const LogConfig& b) {
    return a.global == b.global && a.console == b.console && a.files == b.files &&
           a.diagnosis_publishers == b.diagnosis_publishers;
}

}  // namespace vexa::system::util
