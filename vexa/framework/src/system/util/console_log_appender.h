// Writes log records to the console: debug and info to standard output, the rest to standard
// error, coloured by level when the terminal is one known to understand colour codes.
#pragma once

#include "system/util/log_appender.h"

namespace vexa::system::util {

class ConsoleLogAppender : public LogAppender {
public:
    // The first console appender of the process settles whether lines are coloured.
    explicit ConsoleLogAppender(LogLevel level);

protected:
    void append_(const boost::shared_ptr<const LogData>& record) override;

private:
    static void detectConsole_();
};

namespace detail {

// Colour only for TERM exactly "linux", "screen" or "xterm"; null (unset) means no colour.
bool term_supports_color(const char* term);
// Writes one console line for `record` to the stream its level goes to.
void write_console_line(const LogData& record, bool color);

}  // namespace detail

}  // namespace vexa::system::util
