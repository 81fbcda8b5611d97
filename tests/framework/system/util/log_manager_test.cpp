/*
 * Checks LogManager: which records its filter wants, how a background worker takes queued records
 * to the appenders, the queue bound, draining on stop, and changes to the appender list made
 * during a batch. Worker wake-ups, installing the default manager, and logging around process exit
 * are covered too. LogManagerTestPeer reaches private state: it sets the global config and reads
 * the stop flag and the worker's sleep state. Most tests call stopAppending before reading
 * appenders because it returns only after the queue is drained, so what the appenders saw is then
 * complete.
 */
#include "system/util/log_manager.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "framework/system/util/log_test_appenders.h"
#include "system/util/log.h"

namespace vexa::system::util {
namespace {

using detail::LogManagerTestPeer;
using log_test::BlockingAppender;
using log_test::kGenerousWait;
using log_test::RecordingAppender;
using log_test::ThrowingAppender;

// Both checks use one rule: an entry matches a source equal to it or starting with it plus a dot.
// So "vexa.systemx" fails, because the character after the entry is 'x', not '.'.
TEST(LogSourceMatchTest, EntryMatchesItselfAndDottedChildrenOnly) {
    struct Case {
        const char* source;
        const char* entry;
        bool matches;
    };
    const Case cases[] = {
        {"vexa.system", "vexa.system", true},   {"vexa.system.config", "vexa.system", true},
        {"vexa.systemx", "vexa.system", false}, {"vexa.sys", "vexa.system", false},
        {"vexa", "vexa.system", false},         {"other.vexa.system", "vexa.system", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_excluded_source(c.source, c.entry), c.matches) << c.source << " / " << c.entry;
        EXPECT_EQ(is_included_source(c.source, c.entry), c.matches) << c.source << " / " << c.entry;
    }
}

// Level and source lists copied into each RecordingAppender a case adds.
struct AppenderSetup {
    LogLevel level;
    std::vector<std::string> exclude;
    std::vector<std::string> include;
};

// global goes in through the test peer before the appenders are added; wanted is the expected
// result of the combined check below.
struct FilterCase {
    const char* what;
    LogAppenderConfig global;
    std::vector<AppenderSetup> appenders;
    const char* source;
    LogLevel level;
    bool wanted;
};

TEST(LogManagerTest, FilterWantsIncludedOrNotExcludedRecords) {
    const LogAppenderConfig defaults;
    // Fields are level, exclude entries, include entries. The "below global level" case shows the
    // default global level stops debug records.
    const LogAppenderConfig debugGlobal{debug, {}, {}};
    const LogAppenderConfig excludeSystem{info, {"vexa.system"}, {}};
    const LogAppenderConfig includeSystem{info, {}, {"vexa.system"}};
    const LogAppenderConfig excludeAllButKeep{debug, {"vexa"}, {"vexa.keep"}};
    const AppenderSetup atDebug{debug, {}, {}};
    const AppenderSetup atWarn{warn, {}, {}};
    // One passing appender is enough: in "one appender takes it" the first appender excludes
    // vexa.net, but the warn appender accepts the error record. Levels outside the named range
    // compare as numbers: 7 passes a fatal appender, while -1 fails even a debug one.
    const std::vector<FilterCase> cases = {
        {"no appender", defaults, {}, "vexa.a", error, false},
        {"global include, no appender", includeSystem, {}, "vexa.system.config", debug, true},
        {"global include, not a dotted child", includeSystem, {}, "vexa.systemx", fatal, false},
        {"below appender level", defaults, {atWarn}, "vexa.a", info, false},
        {"at appender level", defaults, {atWarn}, "vexa.a", error, true},
        {"below global level", defaults, {atDebug}, "vexa.a", debug, false},
        {"global level lowered", debugGlobal, {atDebug}, "vexa.a", debug, true},
        {"global exclude, exact", excludeSystem, {atDebug}, "vexa.system", fatal, false},
        {"global exclude, child", excludeSystem, {atDebug}, "vexa.system.config", fatal, false},
        {"global exclude, sibling", excludeSystem, {atDebug}, "vexa.systemx", info, true},
        {"global exclude, shorter", excludeSystem, {atDebug}, "vexa.sys", info, true},
        {"every appender excludes",
         defaults,
         {{debug, {"vexa.net"}, {}}},
         "vexa.net.tcp",
         error,
         false},
        {"one appender takes it",
         defaults,
         {{debug, {"vexa.net"}, {}}, atWarn},
         "vexa.net.tcp",
         error,
         true},
        {"appender include beats levels",
         defaults,
         {{fatal, {}, {"vexa.net.tcp"}}},
         "vexa.net.tcp",
         debug,
         true},
        {"appender include, sibling",
         defaults,
         {{fatal, {}, {"vexa.net.tcp"}}},
         "vexa.net.tcp2",
         debug,
         false},
        {"global include beats global exclude",
         excludeAllButKeep,
         {atDebug},
         "vexa.keep.x",
         debug,
         true},
        {"global exclude without include", excludeAllButKeep, {atDebug}, "vexa.drop", fatal, false},
        {"level above fatal",
         defaults,
         {{fatal, {}, {}}},
         "vexa.a",
         static_cast<LogLevel>(7),
         true},
        {"negative level", defaults, {atDebug}, "vexa.a", static_cast<LogLevel>(-1), false},
    };
    for (const FilterCase& c : cases) {
        LogManager manager;
        LogManagerTestPeer::setGlobal(manager, c.global);
        for (const AppenderSetup& setup : c.appenders) {
            auto appender = boost::make_shared<RecordingAppender>(setup.level);
            appender->excludeSources() = setup.exclude;
            appender->includeSources() = setup.include;
            manager.addAppender(appender);
        }
        // isIncluded takes no level, so a matching include entry wants the record at any level;
        // otherwise the record must not be excluded at its level.
        const bool wanted = manager.isIncluded(c.source) || !manager.isExcluded(c.source, c.level);
        EXPECT_EQ(wanted, c.wanted) << c.what;
    }
}

TEST(LogManagerTest, AppendQueuesOnlyWantedRecords) {
    LogManager manager;
    auto recorder = boost::make_shared<RecordingAppender>(warn);
    manager.addAppender(recorder);
    // Sent at info to a warn appender, so the filter drops it; keptJson goes at error and is
    // queued.
    auto droppedJson = std::make_unique<Json::Value>(1);
    auto keptJson = std::make_unique<Json::Value>(Json::objectValue);
    (*keptJson)["k"] = 1;

    manager.append("vexa.a", info, "dropped");
    manager.append("vexa.a", info, droppedJson);
    manager.append("vexa.a", error, "kept");
    manager.append("vexa.a", error, keptJson);
    // Drains before returning, so both kept records are already with the recorder.
    manager.stopAppending();

    EXPECT_EQ(recorder->messages(), (std::vector<std::string>{"kept", "{\"k\":1}"}));
    EXPECT_TRUE(droppedJson) << "a filtered payload stays with the caller";
    EXPECT_FALSE(keptJson) << "a queued payload moves into the record";
}

TEST(LogManagerTest, GlobalIncludeQueuesDebugRecordOfDottedChild) {
    LogManager manager;
    // The include entry lets a debug record of a dotted child past the info global level.
    // "vexa.other" has no such entry and is stopped by the level.
    LogManagerTestPeer::setGlobal(manager, {info, {}, {"vexa.system"}});
    auto recorder = boost::make_shared<RecordingAppender>(debug);
    manager.addAppender(recorder);

    manager.append("vexa.system.config", debug, "included");
    manager.append("vexa.other", debug, "below global level");
    manager.stopAppending();

    EXPECT_EQ(recorder->messages(), std::vector<std::string>{"included"});
}

// The worker holds record 0 inside BlockingAppender, so the queue is empty. Records 1..65534 then
// fill it, and record 65535 must wait for space. In total 65536 records are expected, in order.
TEST(LogManagerConcurrencyTest, FullQueueMakesProducerWaitWithoutLosingRecords) {
    LogManager manager;
    auto blocking = boost::make_shared<BlockingAppender>();
    manager.addAppender(blocking);
    manager.append("vexa.a", info, "0");
    ASSERT_TRUE(blocking->waitUntilHolding());
    const int kQueueBound = 65534;
    for (int i = 1; i <= kQueueBound; ++i) {
        manager.append("vexa.a", info, std::to_string(i));
    }

    auto next = std::async(std::launch::async, [&] {
        manager.append("vexa.a", info, std::to_string(kQueueBound + 1));
    });
    // A short wait suffices here: the producer should still be blocked when it ends.
    EXPECT_EQ(next.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "a full queue must hold the producer back";
    blocking->release();
    ASSERT_EQ(next.wait_for(kGenerousWait), std::future_status::ready);
    manager.stopAppending();

    const std::vector<std::string> messages = blocking->messages();
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kQueueBound + 2));
    for (int i = 0; i <= kQueueBound + 1; ++i) {
        ASSERT_EQ(messages[i], std::to_string(i));
    }
}

// Records of different producers may interleave; only the order within each producer's source is
// checked.
TEST(LogManagerConcurrencyTest, ConcurrentProducersLoseNothingAndKeepEachThreadsOrder) {
    LogManager manager;
    auto recorder = boost::make_shared<RecordingAppender>(debug);
    manager.addAppender(recorder);
    const int kProducers = 4;
    const int kPerProducer = 5000;

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&manager, p] {
            const std::string source = "vexa.producer." + std::to_string(p);
            for (int i = 0; i < kPerProducer; ++i) {
                manager.append(source, info, std::to_string(i));
            }
        });
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    manager.stopAppending();

    // next[p] is the index expected next from producer p; each producer must end at kPerProducer.
    std::vector<int> next(kProducers, 0);
    for (const auto& record : recorder->records()) {
        const int p = std::stoi(record->getSource().substr(std::string("vexa.producer.").size()));
        ASSERT_EQ(record->getMessage(), std::to_string(next[p])) << record->getSource();
        ++next[p];
    }
    EXPECT_EQ(next, std::vector<int>(kProducers, kPerProducer));
}

// The held record plus 100 queued ones make the 101 expected after the stop returns.
TEST(LogManagerConcurrencyTest, StopAppendingDrainsTheQueueFirst) {
    LogManager manager;
    auto blocking = boost::make_shared<BlockingAppender>();
    manager.addAppender(blocking);
    manager.append("vexa.a", info, "held");
    ASSERT_TRUE(blocking->waitUntilHolding());
    for (int i = 0; i < 100; ++i) {
        manager.append("vexa.a", info, "queued");
    }

    auto stopped = std::async(std::launch::async, [&] { manager.stopAppending(); });
    // The stop flag must be up while the 100 records still wait, or nothing is shown.
    for (auto until = std::chrono::steady_clock::now() + kGenerousWait;
         !LogManagerTestPeer::stopRequested(manager) && std::chrono::steady_clock::now() < until;) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(LogManagerTestPeer::stopRequested(manager));
    blocking->release();
    ASSERT_EQ(stopped.wait_for(kGenerousWait), std::future_status::ready);

    EXPECT_EQ(blocking->records().size(), 101u);
}

TEST(LogManagerConcurrencyTest, AppendAfterStopDropsInsteadOfWaitingForSpace) {
    // Shared with the detached thread so the manager outlives this test if the thread hangs.
    auto manager = boost::make_shared<LogManager>();
    auto recorder = boost::make_shared<RecordingAppender>(debug);
    manager->addAppender(recorder);
    manager->stopAppending();

    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // Detached so that a hang fails the test instead of blocking it.
    std::thread([manager, done] {
        // 70000 is more than the queue holds, so a stopped manager that still queued records would
        // block here.
        for (int i = 0; i < 70000; ++i) {
            manager->append("vexa.a", info, "late");
        }
        done->set_value();
    }).detach();

    ASSERT_EQ(finished.wait_for(kGenerousWait), std::future_status::ready)
        << "more records than the queue holds must not block a stopped manager";
    // Records appended after the stop are dropped, not delivered.
    EXPECT_TRUE(recorder->records().empty());
}

TEST(LogManagerTest, ThrowingAppenderDoesNotStopTheOthers) {
    LogManager manager;
    // Added first: the recorder after it must still get every record, so one appender's exception
    // skips neither later appenders nor later records.
    manager.addAppender(boost::make_shared<ThrowingAppender>());
    auto recorder = boost::make_shared<RecordingAppender>(debug);
    manager.addAppender(recorder);

    for (const char* text : {"a", "b", "c"}) {
        manager.append("vexa.a", info, text);
    }
    manager.stopAppending();

    EXPECT_EQ(recorder->messages(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(LogManagerTest, RemoveAppenderRemovesEveryEntryOfIt) {
    LogManager manager;
    auto twice = boost::make_shared<RecordingAppender>(debug);
    auto other = boost::make_shared<RecordingAppender>(debug);
    manager.addAppender(twice);
    manager.addAppender(other);
    // The same appender is listed twice; one removeAppender call must take out both entries.
    manager.addAppender(twice);

    manager.removeAppender(twice);
    manager.append("vexa.a", info, "after removal");
    manager.stopAppending();

    EXPECT_TRUE(twice->records().empty());
    EXPECT_EQ(other->records().size(), 1u);
}

// Calls back into its manager from `append_`: the worker holds no manager lock there, so this
// must not deadlock, and the added appender takes effect with the next record.
class AddingAppender : public LogAppender {
public:
    // added_ is moved out on the first call, so the appender is added only once.
    AddingAppender(LogManager& manager, boost::shared_ptr<LogAppender> added)
        : LogAppender(debug), manager_(manager), added_(std::move(added)) {}

protected:
    void append_(const boost::shared_ptr<const LogData>&) override {
        if (added_) {
            // A query and a change on the manager from inside the worker; the test hangs if either
            // needs a lock held during append_.
            manager_.isIncluded("vexa.a");
            manager_.addAppender(std::move(added_));
        }
    }

private:
    LogManager& manager_;
    boost::shared_ptr<LogAppender> added_;
};

TEST(LogManagerConcurrencyTest, AppendersRunWithoutManagerLockAndChangesApplyToNextRecord) {
    LogManager manager;
    auto recorder = boost::make_shared<RecordingAppender>(debug);
    manager.addAppender(boost::make_shared<AddingAppender>(manager, recorder));

    // "first" reaches only AddingAppender, which adds the recorder; only "second" reaches the
    // recorder.
    manager.append("vexa.a", info, "first");
    manager.append("vexa.a", info, "second");
    ASSERT_TRUE(recorder->waitForCount(1));
    manager.stopAppending();

    EXPECT_EQ(recorder->messages(), std::vector<std::string>{"second"});
}

// Runs `change` on the worker when it meets the record "change".
class ChangingAppender : public LogAppender {
public:
    explicit ChangingAppender(std::function<void()> change)
        : LogAppender(debug), change_(std::move(change)) {}

protected:
    void append_(const boost::shared_ptr<const LogData>& record) override {
        if (record->getMessage() == "change") {
            change_();
        }
    }

private:
    std::function<void()> change_;
};

// The worker takes all queued records at once; a change of the appender list made while it
// writes them still applies from the record after the change, not from the next batch.
TEST(LogManagerConcurrencyTest, AppenderListChangedInsideABatchAppliesFromTheNextRecord) {
    // The record that makes the change still goes to the old list. A removal delivers "change" to
    // the recorder; an addition first gets "after".
    for (bool add : {true, false}) {
        LogManager manager;
        auto blocking = boost::make_shared<BlockingAppender>();
        auto recorder = boost::make_shared<RecordingAppender>(debug);
        manager.addAppender(blocking);
        manager.addAppender(boost::make_shared<ChangingAppender>([&manager, &recorder, add] {
            if (add) {
                manager.addAppender(recorder);
            } else {
                manager.removeAppender(recorder);
            }
        }));
        // Added after the ChangingAppender so it stands later in the list than the appender that
        // removes it.
        if (!add) {
            manager.addAppender(recorder);
        }
        // "held" keeps the worker inside BlockingAppender, so the next four records queue up and
        // are taken as one batch.
        manager.append("vexa.a", info, "held");
        ASSERT_TRUE(blocking->waitUntilHolding());
        for (const char* text : {"before", "change", "after", "last"}) {
            manager.append("vexa.a", info, text);
        }
        blocking->release();
        manager.stopAppending();

        EXPECT_EQ(recorder->messages(),
                  add ? (std::vector<std::string>{"after", "last"})
                      : (std::vector<std::string>{"held", "before", "change"}))
            << (add ? "added" : "removed");
    }
}

// The worker sleeps once the queue has been dry for a moment, and producers wake it only then: a
// record queued while it sleeps must wake it (a lost wake-up leaves the record waiting).
TEST(LogManagerConcurrencyTest, RecordQueuedWhileTheWorkerSleepsWakesIt) {
    LogManager manager;
    auto recorder = boost::make_shared<RecordingAppender>(debug);
    manager.addAppender(recorder);
    const std::size_t kRounds = 200;
    // Each round appends exactly once, and only after the worker reports sleeping; many rounds
    // widen the chance of hitting the window between the check and the sleep. waitForCount counts
    // all records so far, so record i makes the total i.
    for (std::size_t i = 1; i <= kRounds; ++i) {
        for (auto until = std::chrono::steady_clock::now() + kGenerousWait;
             !LogManagerTestPeer::workerSleeps(manager) &&
             std::chrono::steady_clock::now() < until;) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(LogManagerTestPeer::workerSleeps(manager)) << "round " << i;
        manager.append("vexa.a", info, std::to_string(i));
        ASSERT_TRUE(recorder->waitForCount(i)) << "record " << i << " never reached the appender";
    }
    manager.stopAppending();
}

TEST(LogManagerDeathTest, InitSetDefaultManagerWinsOnlyBeforeFirstUse) {
    // Threadsafe style runs the child as a fresh run of the test binary, so the child's default
    // manager has not been used yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto installed = boost::make_shared<LogManager>();
            LogManager::initSetDefaultManager(installed);
            LogManager::initSetDefaultManager(boost::make_shared<LogManager>());
            std::exit(LogManager::defaultManager() == installed ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    // defaultManager has been used in this process by now, so a later install must leave it
    // unchanged.
    const boost::shared_ptr<LogManager> current = LogManager::defaultManager();
    LogManager::initSetDefaultManager(boost::make_shared<LogManager>());
    EXPECT_EQ(LogManager::defaultManager(), current);
}

TEST(LogManagerDeathTest, LoggingWhileAndAfterTheExitHandlerReleasesTheDefaultIsHarmless) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto recorder = boost::make_shared<RecordingAppender>(debug);
            recorder->includeSources().push_back("vexa.test.after_exit");
            LogManager::defaultManager()->addAppender(recorder);
            // Runs before the release of the default manager (exit handlers run in reverse
            // order of registration), so the thread logs across and after it.
            std::atexit([] {
                // Never ends; exit code 0 shows the process ended cleanly while this thread kept
                // logging to an included source.
                std::thread([] {
                    for (;;) {
                        info_out("vexa.test.after_exit", "late %d", 1);
                    }
                }).detach();
            });
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vexa::system::util
