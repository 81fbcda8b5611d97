/*
 * Tests the editable source lists that filter log records and the filter state of an appender
 * already registered with a LogManager. Records go through the manager to a RecordingAppender, and
 * the recorded messages are read only after stopAppending. Two tests change the lists from several
 * threads: one checks that no concurrent addition is lost, the other that a filter read during
 * changes always sees a state that was actually set.
 */
#include "system/util/log_appender.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "framework/system/util/log_test_appenders.h"
#include "system/util/log_manager.h"

namespace vexa::system::util {
namespace {

using log_test::RecordingAppender;

TEST(LogSourceListTest, ReplacingAddingAndClearingChangeWhatMatches) {
    LogSourceList list;
    // An empty list matches no source.
    EXPECT_FALSE(list.matches("vexa"));

    // Assigning a braced list replaces the entries; push_back appends after them.
    list = {"vexa.net", "vexa.io"};
    list.push_back("vexa.system");
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"vexa.net", "vexa.io", "vexa.system"}));
    // Matching is by whole dotted prefix: "vexa.system" matches "vexa.system.config" but not
    // "vexa.systemx".
    EXPECT_TRUE(list.matches("vexa.system.config"));
    EXPECT_FALSE(list.matches("vexa.systemx"));

    list.clear();
    EXPECT_TRUE(list.entries().empty());
    EXPECT_FALSE(list.matches("vexa.net"));
}

TEST(LogAppenderTest, ChangesAfterAddingApplyToLaterRecords) {
    LogManager manager;
    auto recorder = boost::make_shared<RecordingAppender>(debug);
    manager.addAppender(recorder);
    manager.append("vexa.a", info, "before");
    // Waits until the first record has been delivered, so it is filtered under the old settings
    // and not the new ones.
    ASSERT_TRUE(recorder->waitForCount(1));

    recorder->setLogLevel(warn);
    // Assignment replaces the exclude list, while push_back adds to the include list.
    recorder->excludeSources() = {"vexa.b"};
    recorder->includeSources().push_back("vexa.c");
    // Traced under warn: the info record from vexa.a is dropped, the error from vexa.b is
    // excluded, the debug record from vexa.c is kept through the include list despite its level,
    // and the error from vexa.a passes.
    manager.append("vexa.a", info, "below the new level");
    manager.append("vexa.b", error, "newly excluded");
    manager.append("vexa.c", debug, "newly included");
    manager.append("vexa.a", error, "still wanted");
    // The expected messages are read only after this call.
    manager.stopAppending();

    EXPECT_EQ(recorder->messages(),
              (std::vector<std::string>{"before", "newly included", "still wanted"}));
}

TEST(LogSourceListConcurrencyTest, ConcurrentAdditionsAreAllKept) {
    LogSourceList list;
    const int kThreads = 4;
    const int kPerThread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&list, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Every entry is distinct, so 4 threads times 200 entries gives 800 separate
                // entries.
                list.push_back("vexa.t" + std::to_string(t) + "." + std::to_string(i));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }

    EXPECT_EQ(list.entries().size(), static_cast<std::size_t>(kThreads * kPerThread));
    // The last entry written by the last thread is present and matches.
    EXPECT_TRUE(list.matches("vexa.t3.199"));
}

// The level and the lists change while producers log and the worker writes. The changes are
// ordered so that every state on the way keeps "vexa.keep" at info and refuses "vexa.drop": a
// record of the one lost or of the other written means the filter read a state never set.
TEST(LogAppenderConcurrencyTest, FilterChangesWhileLoggingKeepWhatEveryStateKeeps) {
    LogManager manager;
    auto recorder = boost::make_shared<RecordingAppender>(info);
    recorder->excludeSources() = {"vexa.drop"};
    manager.addAppender(recorder);
    const int kProducers = 2;
    const int kPerProducer = 2000;
    // Counts the producers still running; the main thread keeps changing the filter until it
    // reaches zero.
    std::atomic<int> producing{kProducers};

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&] {
            for (int i = 0; i < kPerProducer; ++i) {
                manager.append("vexa.keep", info, "kept");
                manager.append("vexa.drop", info, "dropped");
                // Excluded by prefix even at error, so it must never be recorded.
                manager.append("vexa.drop.child", error, "dropped");
            }
            --producing;
        });
    }
    while (producing > 0) {
        // "vexa.keep" is included before the level rises to warn, so its info records still pass
        // while the level is raised.
        recorder->includeSources().push_back("vexa.keep");
        recorder->excludeSources() = {"vexa.drop", "vexa.other"};
        recorder->setLogLevel(warn);

        // The level falls back to info before the include entry is removed, so "vexa.keep" is
        // never left unwanted.
        recorder->setLogLevel(info);
        recorder->excludeSources() = {"vexa.drop"};
        recorder->includeSources().clear();
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    manager.stopAppending();

    const std::vector<std::string> messages = recorder->messages();
    // Only the "kept" records remain: 2 producers times 2000 gives 4000.
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(kProducers * kPerProducer));
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "dropped"), 0);
}

}  // namespace
}  // namespace vexa::system::util
