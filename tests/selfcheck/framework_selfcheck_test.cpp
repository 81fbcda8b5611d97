// Runs framework_selfcheck as a process and checks what its shared-memory cases find and leave in
// /dev/shm.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/process.h"

namespace {

using vexa::test::ProcessResult;

ProcessResult run_selfcheck(const std::string& filter) {
    return vexa::test::run_process(VEXA_FRAMEWORK_SELFCHECK, {"--gtest_filter=" + filter});
}

bool shm_exists(const std::string& name) {
    const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// A shared-memory object of this user, as a run of the program leaves it.
bool make_shm_object(const std::string& name) {
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        return false;
    }
    const bool sized = ::ftruncate(fd, 4096) == 0;
    ::close(fd);
    return sized;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// A run ended by a signal leaves its segments behind under names that carry its process id: the
// next run removes those of processes that are gone and keeps those of live ones.
TEST(FrameworkSelfcheckTest, LeftOverSegmentsOfEndedRunsAreRemovedAtStart) {
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(ended, ::waitpid(ended, nullptr, 0));
    const std::string endedPrefix = "vexa_selfcheck_" + std::to_string(ended) + "_";
    const std::string livePrefix = "vexa_selfcheck_" + std::to_string(::getpid()) + "_";
    const std::vector<std::string> endedObjects = {
        endedPrefix + "default", endedPrefix + "default_metadata", endedPrefix + "unit_test"};
    const std::vector<std::string> liveObjects = {livePrefix + "default",
                                                  livePrefix + "default_metadata"};
    for (const std::string& name : endedObjects) {
        ASSERT_TRUE(make_shm_object(name)) << name;
    }
    for (const std::string& name : liveObjects) {
        ASSERT_TRUE(make_shm_object(name)) << name;
    }

    const ProcessResult result = run_selfcheck("ShmTopicManager.Destroy");
    EXPECT_EQ(0, result.status) << result.out;
    for (const std::string& name : endedObjects) {
        EXPECT_FALSE(shm_exists(name)) << name;
    }
    for (const std::string& name : liveObjects) {
        EXPECT_TRUE(shm_exists(name)) << name;
        ::shm_unlink(name.c_str());
    }
    for (const std::string& name : endedObjects) {
        ::shm_unlink(name.c_str());
    }
}

// After a case has destroyed the process-wide segment object, a topic case stops at its guard
// (no segment open) rather than working on a segment that is gone.
TEST(FrameworkSelfcheckTest, TopicCasesStopWhenTheSegmentObjectWasDestroyed) {
    const ProcessResult result = run_selfcheck(
        "SharedMemory.OutOfMemoryTest:ShmTopicManager.CreateTopic:"
        "ShmTopicManager.NormalTopicLargeMessagePerformance");
    EXPECT_NE(0, result.status);
    EXPECT_NE(std::string::npos, result.out.find("[       OK ] SharedMemory.OutOfMemoryTest"))
        << result.out;
    EXPECT_EQ(2u, count_of(result.out, "Value of: shm_selfcheck_segment_open()")) << result.out;
    EXPECT_EQ(0u, count_of(result.out, "thrown in the test body")) << result.out;
}

}  // namespace
