#include "system/util/console_log_appender.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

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
    std::string line;
    if (color) {
        line.append("\33[").append(color_code(level)).append(";1m");
    }
    line.append("[").append(record.getTime()).append("] [").append(record.getSource());
    line.append("] [").append(log_level_tag(level)).append("] ").append(record.getMessage());
    if (color) {
        line.append("\33[0m");
    }
    line.push_back('\n');

    // Standard output is block-buffered when it is a pipe or a file: a line would wait there
    // until 4 KiB gathered or the program ended, and a line to standard error would land inside
    // a half-written one when both streams share a pipe. So what stdio still holds goes first,
    // then the line goes out whole in one write (a pipe keeps a write of up to 4 KiB in one
    // piece), under a lock that keeps console lines of different threads apart.
    FILE* out = level <= info ? stdout : stderr;
    static std::mutex consoleMutex;
    const std::lock_guard<std::mutex> lock(consoleMutex);
    std::fflush(stdout);
    std::fflush(stderr);
    const int fd = ::fileno(out);
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t count = ::write(fd, line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;  // a console that fails loses the rest of the line, as through stdio
        }
        written += static_cast<std::size_t>(count);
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
