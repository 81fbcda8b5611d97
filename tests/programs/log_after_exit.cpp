// Logs through file-static scopes while the process exits, after those scopes' destructors ran:
//   log_after_exit destructor   a global destructor that runs after the kit's (this file comes
//                               first in the link) and after this file's scope (defined below
//                               it) names its thread with an over-long name, which warns, and
//                               prints the name of this file's scope
//   log_after_exit threads      detached threads keep logging while main returns
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "system/this_thread.h"
#include "system/util/log_manager.h"
#include "system/util/log_scope.h"

namespace {

bool s_nameInDestructor = false;

struct NamesItsThreadLast {
    ~NamesItsThreadLast();
} s_namesItsThreadLast;

vexa::system::util::LogScope s_logger("vexa.test.log_after_exit");

NamesItsThreadLast::~NamesItsThreadLast() {
    if (s_nameInDestructor) {
        vexa::system::this_thread::setCurrentThreadName("a-thread-name-longer-than-15");
        s_logger.warn_out("destroyed");
        std::printf("%s\n", s_logger.getSource().c_str());
    }
}

void start_logging_threads() {
    constexpr int kThreads = 4;
    std::atomic<int> started{0};
    for (int i = 0; i < kThreads; ++i) {
        std::thread([&started] {
            ++started;
            for (;;) {
                vexa::system::this_thread::setCurrentThreadName("a-thread-name-longer-than-15");
                s_logger.info_out("still logging");
            }
        }).detach();
    }
    // Every thread is inside its loop before main returns.
    while (started.load() < kThreads) {
        std::this_thread::yield();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    // Records are filtered out (no appender), but every call still reads its scope's name.
    vexa::system::util::LogManager::defaultManager();
    if (std::strcmp(argv[1], "destructor") == 0) {
        s_nameInDestructor = true;
    } else if (std::strcmp(argv[1], "threads") == 0) {
        start_logging_threads();
    } else {
        return 2;
    }
    return 0;
}
