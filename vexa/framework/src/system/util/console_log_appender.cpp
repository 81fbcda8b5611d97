#include "system/util/console_log_appender.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vexa::system::util {

namespace {

bool consoleSupportColor_ = false;
std::once_flag detectConsoleOnceFlag_;

const char* color_code(LogLevel level) {
    switch (level) {
        case info:
            return "32";
        case warn:
            return "33";
        case error:
        case fatal:
            return "31";
        default:
            return "36";
    }
}

}  // namespace

namespace detail {

bool term_supports_color(const char* term) {
    if (term == nullptr) {
        return false;
    }
    return std::strcmp(term, "linux") == 0 || std::strcmp(term, "screen") == 0 ||
           std::strcmp(term, "xterm") == 0;
}

void write_console_line(const LogData& record, bool color) {
    const LogLevel level = record.getLogLevel();
    FILE* out = level <= info ? stdout : stderr;
    const char* tag = log_level_tag(level);
    if (color) {
        std::fprintf(out, "\33[%s;1m[%s] [%s] [%s] %s\33[0m\n", color_code(level),
                     record.getTime().c_str(), record.getSource().c_str(), tag,
                     record.getMessage().c_str());
    } else {
        std::fprintf(out, "[%s] [%s] [%s] %s\n", record.getTime().c_str(),
                     record.getSource().c_str(), tag, record.getMessage().c_str());
    }
}

}  // namespace detail

ConsoleLogAppender::ConsoleLogAppender(LogLevel level) : LogAppender(level) {
    std::call_once(detectConsoleOnceFlag_, &ConsoleLogAppender::detectConsole_);
}

void ConsoleLogAppender::append_(const boost::shared_ptr<const LogData>& record) {
    detail::write_console_line(*record, consoleSupportColor_);
}

void ConsoleLogAppender::detectConsole_() {
    consoleSupportColor_ = detail::term_supports_color(std::getenv("TERM"));
}

}  // namespace vexa::system::util
