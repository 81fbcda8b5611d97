/*
 * Checks that name_current_thread cuts a name longer than 15 bytes to its first 15 and warns once,
 * through the scope it was given. The name is read back with pthread_getname_np inside the worker
 * itself. The appender is awaited by count, so a marker warning logged after the join is used as
 * the point by which the worker's warning must have arrived.
 */
#include "system/detail/thread_name.h"

#include <pthread.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "framework/system/util/log_test_appenders.h"
#include "system/util/log_manager.h"
#include "system/util/log_scope.h"

namespace vexa::system::detail {
namespace {

// The workers below system/ name themselves through their own scopes: a warning about the name
// carries the caller's source, not one of the helper's own.
TEST(ThreadNameTest, AnOverlongNameIsCutAndWarnedAboutThroughTheCallersScope) {
    auto appender = boost::make_shared<util::log_test::RecordingAppender>();
    boost::shared_ptr<util::LogManager> manager = util::LogManager::defaultManager();
    manager->addAppender(appender);
    const util::LogScope workerScope("test.thread_name.worker");
    std::string given;
    std::thread worker([&] {
        name_current_thread("NamedWorkerOf20Bytes", workerScope);
        char buffer[16] = {};
        if (::pthread_getname_np(::pthread_self(), buffer, sizeof(buffer)) == 0) {
            given = buffer;
        }
    });
    worker.join();
    util::LogScope("test.thread_name.marker").warn_out("marker");

    std::size_t seen = 0;
    // Waits for one more record each pass until the newest one seen comes from the marker's
    // source.
    while (seen == 0 || appender->records()[seen - 1]->getSource() != "test.thread_name.marker") {
        ASSERT_TRUE(appender->waitForCount(++seen));
    }
    manager->removeAppender(appender);

    // "NamedWorkerOf20Bytes" cut to 15 bytes is "NamedWorkerOf20".
    EXPECT_EQ(given, "NamedWorkerOf20");
    std::vector<std::string> warnings;
    for (const auto& record : appender->records()) {
        if (record->getSource() == "test.thread_name.worker") {
            warnings.push_back(record->getMessage());
        }
    }
    EXPECT_EQ(warnings,
              std::vector<std::string>{"Setting thread name to NamedWorkerOf20Bytes, but exceed "
                                       "the length limit (15 bytes), trimming"});
}

}  // namespace
}  // namespace vexa::system::detail
