// Logs from a static initialiser that runs before the kit's own: this file comes first in the
// link, so the scopes of the kit's files have not been initialised dynamically yet when it logs.
// Both warnings must still reach the console under their sources' names.
#include "system/this_thread.h"
#include "system/util/log_manager.h"

namespace {

struct LogsBeforeTheKitStarts {
    LogsBeforeTheKitStarts() {
        const auto manager = vexa::system::util::LogManager::defaultManager();
        manager->addConsoleAppender();
        // The folder cannot be made, so the appender warns through its own file's scope.
        manager->addFileAppender("/proc/no-such-dir/app.log");
        vexa::system::this_thread::setCurrentThreadName("a-thread-name-longer-than-15");
    }
} s_logsBeforeTheKitStarts;

}  // namespace

int main() {
    return 0;
}
