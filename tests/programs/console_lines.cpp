// Logs to the console appender while its output is a pipe: one info line, then waits for its
// standard input to close, then `count` info and warning lines in turn (to standard output and
// standard error), each carrying a message of `length` bytes, and exits.
//   console_lines COUNT LENGTH
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <boost/make_shared.hpp>

#include "system/util/console_log_appender.h"
#include "system/util/log_manager.h"
#include "system/util/log_scope.h"

namespace {

vexa::system::util::LogScope s_logger("vexa.test.console_lines");

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const std::string filler(static_cast<std::size_t>(std::atoi(argv[2])), 'x');
    vexa::system::util::LogManager::defaultManager()->addAppender(
        boost::make_shared<vexa::system::util::ConsoleLogAppender>(vexa::system::util::info));
    s_logger.info_out("waiting");
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            s_logger.info_out("line %d %s", i, filler.c_str());
        } else {
            s_logger.warn_out("line %d %s", i, filler.c_str());
        }
    }
    return 0;
}
