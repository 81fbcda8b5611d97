// Logging through file-static scopes outside their lifetime: before their file's static
// initialiser has run and after their destructor has. Start-up and exit order need a process of
// their own, so each case runs a small program.
#include <string>

#include <gtest/gtest.h>

#include "support/process.h"

namespace {

using vexa::test::run_process;

const char* const kThreadNameWarning =
    "[vexa.system.this_thread] [WARN] Setting thread name to a-thread-name-longer-than-15, but "
    "exceed the length limit (15 bytes), trimming";

TEST(LogScopeLifetimeTest, StaticInitialiserLogsThroughScopesNotYetInitialised) {
    const auto result = run_process(VEXA_LOG_BEFORE_START, {});

    ASSERT_EQ(result.status, 0) << "signal " << result.signal << "\n" << result.err;
    EXPECT_NE(result.err.find("[vexa.system.util.log] [WARN] Failed to create log file path "
                              "/proc/no-such-dir ."),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(kThreadNameWarning), std::string::npos) << result.err;
}

TEST(LogScopeLifetimeTest, GlobalDestructorLogsThroughScopesAlreadyDestroyed) {
    const auto result = run_process(VEXA_LOG_AFTER_EXIT, {"destructor"});

    ASSERT_EQ(result.status, 0) << "signal " << result.signal << "\n" << result.err;
    EXPECT_EQ(result.out, "vexa.test.log_after_exit\n");
}

TEST(LogScopeLifetimeConcurrencyTest, DetachedThreadsLogWhileTheProcessExits) {
    // Each run gives the threads one exit to race; a few runs make a missed race unlikely.
    for (int run = 0; run < 5; ++run) {
        const auto result = run_process(VEXA_LOG_AFTER_EXIT, {"threads"});

        ASSERT_EQ(result.status, 0) << "run " << run << ", signal " << result.signal << "\n"
                                    << result.err;
    }
}

}  // namespace
