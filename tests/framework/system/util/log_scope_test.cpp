/*
 * Checks LogScope. Renaming a scope leaves old name strings valid for whoever holds them. The
 * remaining tests log through the default manager: a dropped message is never formatted, a long
 * message is cut to 65535 bytes, a JSON payload moves only when its record passes, and concurrent
 * renames give each record a whole name. ScopeLoggingTest adds a recorder whose level is above
 * fatal, so it keeps only records whose source matches one of its include entries.
 */
#include "system/util/log_scope.h"

#include <printf.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "framework/system/util/log_test_appenders.h"

namespace vexa::system::util {
namespace {

using log_test::RecordingAppender;

TEST(LogScopeTest, RenamingKeepsTheOldNameAliveForItsHolders) {
    LogScope scope("vexa.old");
    // Shares the current name string; setSource installs a new string instead of changing this
    // one.
    boost::shared_ptr<const std::string> held = scope.getSourcePtr();
    scope.setSource("vexa.new");
    EXPECT_EQ(*held, "vexa.old");
    EXPECT_EQ(scope.getSource(), "vexa.new");
}

// Records, through the default manager, only the sources it includes: its level is above fatal.
class ScopeLoggingTest : public testing::Test {
protected:
    void SetUp() override {
        // "vexa.test.scope.rename" matches both rename.a and rename.b as dotted children.
        recorder_->includeSources() = {"vexa.test.scope.kept", "vexa.test.scope.rename"};
        LogManager::defaultManager()->addAppender(recorder_);
    }
    void TearDown() override { LogManager::defaultManager()->removeAppender(recorder_); }

    boost::shared_ptr<RecordingAppender> recorder_ =
        boost::make_shared<RecordingAppender>(static_cast<LogLevel>(fatal + 1));
};

// A printf conversion that counts how often the C library renders it.
std::atomic<int> s_renderedCount{0};

// glibc printf handler: writes one 'w' and returns the count of characters printed, or -1 when the
// write fails.
int render_counted(FILE* stream, const printf_info*, const void* const*) {
    ++s_renderedCount;
    return std::fputc('w', stream) == EOF ? -1 : 1;
}

// Tells printf the conversion consumes one int argument; the return value is that count of
// arguments.
int counted_arguments(const printf_info*, std::size_t n, int* types, int* sizes) {
    if (n > 0) {
        types[0] = PA_INT;
        sizes[0] = sizeof(int);
    }
    return 1;
}

// Without format checking, so that the counting conversion can be passed.
void log_unchecked(const LogScope& scope, LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    scope.vlog(level, format, args);
    va_end(args);
}

TEST_F(ScopeLoggingTest, DroppedMessageIsNeverFormatted) {
    ASSERT_EQ(register_printf_specifier('W', &render_counted, &counted_arguments), 0);
    // The count is process-wide: a repeated run starts from what the previous one left.
    s_renderedCount = 0;
    const LogScope dropped("vexa.test.scope.dropped");
    const LogScope kept("vexa.test.scope.kept");

    // Sent at debug to a source the recorder does not include: the count stays 0 only if filtering
    // happens before formatting.
    log_unchecked(dropped, debug, "%W", 1);
    EXPECT_EQ(s_renderedCount.load(), 0);

    log_unchecked(kept, debug, "%W", 1);
    EXPECT_EQ(s_renderedCount.load(), 1);
    ASSERT_TRUE(recorder_->waitForCount(1));
    EXPECT_EQ(recorder_->messages().at(0), "w");
}

TEST_F(ScopeLoggingTest, LongMessageIsCutTo65535Bytes) {
    const LogScope kept("vexa.test.scope.kept");
    const std::string text(70000, 'x');

    // 70000 bytes in; only the first 65535 may reach the record.
    kept.info_out("%s", text.c_str());

    ASSERT_TRUE(recorder_->waitForCount(1));
    EXPECT_EQ(recorder_->messages().at(0), text.substr(0, 65535));
}

TEST_F(ScopeLoggingTest, JsonPayloadMovesOnlyWhenTheRecordPasses) {
    const LogScope dropped("vexa.test.scope.dropped");
    const LogScope kept("vexa.test.scope.kept");
    auto droppedJson = std::make_unique<Json::Value>(1);
    auto keptJson = std::make_unique<Json::Value>(2);

    // The dropped scope's payload stays with the caller; the kept one moves into a record whose
    // message is "2".
    dropped.log(debug, droppedJson);
    kept.log(debug, keptJson);

    EXPECT_TRUE(droppedJson);
    EXPECT_FALSE(keptJson);
    ASSERT_TRUE(recorder_->waitForCount(1));
    EXPECT_EQ(recorder_->records().at(0)->getMessage(), "2");
}

// Threads meet here: the suite name puts it in the ThreadSanitizer run.
using ScopeLoggingConcurrencyTest = ScopeLoggingTest;

TEST_F(ScopeLoggingConcurrencyTest, RenamingWhileLoggingGivesEachRecordTheOldOrTheNewName) {
    const std::string nameA = "vexa.test.scope.rename.a";
    const std::string nameB = "vexa.test.scope.rename.b";
    LogScope scope(nameA);
    const int kRecords = 5000;
    std::atomic<bool> logging{true};

    std::thread producer([&] {
        for (int i = 0; i < kRecords; ++i) {
            scope.info_out("record %d", i);
        }
        logging = false;
    });
    // Flips between the two names until the producer is done; a record with any other string, such
    // as a mix of both names, fails the check below.
    for (bool toB = true; logging; toB = !toB) {
        scope.setSource(toB ? nameB : nameA);
    }
    producer.join();

    ASSERT_TRUE(recorder_->waitForCount(kRecords));
    for (const auto& record : recorder_->records()) {
        ASSERT_TRUE(record->getSource() == nameA || record->getSource() == nameB)
            << record->getSource();
    }
}

}  // namespace
}  // namespace vexa::system::util
