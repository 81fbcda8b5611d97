// File utilities and file appenders used by several threads at once on the same names.
#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "support/temp_dir.h"
#include "system/util/file_log_appender.h"
#include "system/util/file_utils.h"

namespace vexa::system::util {
namespace {

using vexa::test::read_file;
using vexa::test::TempDir;

constexpr int kThreads = 8;

// Runs `work(i)` on kThreads threads released together, so that they meet in the same window.
void run_together(const std::function<void(int)>& work) {
    std::promise<void> start;
    std::shared_future<void> started = start.get_future().share();
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            started.wait();
            work(i);
        });
    }
    start.set_value();
    for (auto& thread : threads) {
        thread.join();
    }
}

// A folder that exists when the call returns counts as made, whoever made it.
TEST(FileUtilsConcurrencyTest, ThreadsCreatingOneNestedPathAllSucceed) {
    TempDir temp("vexa_dir_race");
    for (int round = 0; round < 20; ++round) {
        const std::string path = temp.path("r" + std::to_string(round) + "/a/b/c/d");
        std::atomic<int> failures{0};

        run_together([&](int) { failures += dir_create(path, true) ? 0 : 1; });

        ASSERT_EQ(failures.load(), 0) << "round " << round;
        ASSERT_TRUE(dir_exists(path));
    }
}

// Each file is moved by one mover only, and it ends up under exactly one name.
TEST(FileUtilsConcurrencyTest, OneOfSeveralMoversOfOneFileSucceeds) {
    TempDir temp("vexa_move_race");
    for (bool sameTarget : {true, false}) {
        for (int round = 0; round < 10; ++round) {
            temp.clear();
            const std::string source = temp.path("source");
            ASSERT_TRUE(write_all_text(source, "content"));
            std::vector<std::string> targets;
            for (int i = 0; i < kThreads; ++i) {
                targets.push_back(temp.path(sameTarget ? "target" : "target" + std::to_string(i)));
            }
            std::atomic<int> moved{0};

            run_together([&](int i) { moved += file_move(source, targets[i]) ? 1 : 0; });

            std::vector<std::string> names;
            ASSERT_TRUE(dir_scan(temp.path(), names));
            EXPECT_EQ(moved.load(), 1) << "same target " << sameTarget << ", round " << round;
            ASSERT_EQ(names.size(), 1u) << "same target " << sameTarget << ", round " << round;
            EXPECT_EQ(read_file(temp.path(names[0])), "content");
        }
    }
}

TEST(FileUtilsConcurrencyTest, AppendersSetUpTogetherInANewFolderAllGetTheirFile) {
    TempDir temp("vexa_appender_race");
    for (int round = 0; round < 20; ++round) {
        const std::string folder = temp.path("r" + std::to_string(round) + "/logs/today");
        std::atomic<int> unavailable{0};

        run_together([&](int i) {
            FileLogAppender appender(folder + "/app" + std::to_string(i) + ".log", debug, true, 1,
                                     5, false);
            unavailable += appender.isAvailable() ? 0 : 1;
        });

        ASSERT_EQ(unavailable.load(), 0) << "round " << round;
    }
}

}  // namespace
}  // namespace vexa::system::util
