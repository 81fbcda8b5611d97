/*
 * Checks that setCurrentThreadName cuts names to the 15 bytes that pthread_getname_np then
 * reports. It also checks that only an overlong name logs a warning, and only one. Each name is
 * set in a fresh thread, so the test runner's own thread keeps its name.
 */
#include "system/this_thread.h"

#include <pthread.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "framework/system/util/log_test_appenders.h"
#include "system/util/log_manager.h"
#include "system/util/log_scope.h"

namespace vexa::system::this_thread {
namespace {

std::string nameGivenInAFreshThread(const std::string& name) {
    std::string result;
    std::thread worker([&] {
        setCurrentThreadName(name);
        // 16 bytes hold the 15-byte limit plus the terminating NUL; result stays empty if the call
        // fails.
        char buffer[16] = {};
        if (::pthread_getname_np(::pthread_self(), buffer, sizeof(buffer)) == 0) {
            result = buffer;
        }
    });
    worker.join();
    return result;
}

TEST(ThisThreadTest, NamesAreCutToTheSystemLimit) {
    const struct {
        std::string given;
        std::string set;
    } cases[] = {
        {"WorkerNameOf20Bytes!", "WorkerNameOf20B"},
        {"Exactly15Bytes!", "Exactly15Bytes!"},
        {"TcpClient", "TcpClient"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nameGivenInAFreshThread(c.given), c.set) << c.given;
    }
}

TEST(ThisThreadTest, OnlyAnOverlongNameIsWarnedAboutOnce) {
    auto appender = boost::make_shared<util::log_test::RecordingAppender>();
    boost::shared_ptr<util::LogManager> manager = util::LogManager::defaultManager();
    manager->addAppender(appender);
    nameGivenInAFreshThread("Exactly15Bytes!");
    nameGivenInAFreshThread("WorkerNameOf20Bytes!");
    util::LogScope("test.marker").warn_out("marker");

    // The worker hands records on in order: once the marker is in, so is every warning before it.
    std::size_t seen = 0;
    // Waits for one more record at a time until the newest one seen is the marker; a wait that
    // times out fails the test.
    while (seen == 0 || appender->records()[seen - 1]->getSource() != "test.marker") {
        ASSERT_TRUE(appender->waitForCount(++seen));
    }
    // Removed before inspection, so no later record lands while the list is read.
    manager->removeAppender(appender);

    std::vector<std::string> warnings;
    for (const auto& record : appender->records()) {
        if (record->getSource() == "vexa.system.this_thread") {
            EXPECT_EQ(record->getLogLevel(), util::warn);
            warnings.push_back(record->getMessage());
        }
    }
    const std::vector<std::string> expected = {
        "Setting thread name to WorkerNameOf20Bytes!, but exceed the length limit (15 bytes), "
        "trimming"};
    EXPECT_EQ(warnings, expected);
}

}  // namespace
}  // namespace vexa::system::this_thread
