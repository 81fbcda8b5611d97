/*
 * Runs the calling test again inside `unshare -rm`, where a shell script mounts a tmpfs of the
 * asked size on a fresh temporary folder and execs this same program, filtered to that one test,
 * with VEXA_SMALL_DISK naming the mount. small_disk_folder reads that variable back, so a test
 * knows whether it is the parent or the child. The parent judges the child by its exit status and
 * by the test's OK line in its output. fill_disk then lets the child use up the tmpfs.
 */
#include "support/small_disk.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vexa::test {

namespace {

// Set only in the child by the script below; its absence marks the test's own process.
const char* const kFolderVariable = "VEXA_SMALL_DISK";
// The child's exit status when the tmpfs could not be mounted.
const int kMountFailed = 97;

// An empty result makes run_on_small_disk report the disk as unavailable.
std::string find_unshare() {
    for (const char* path : {"/usr/bin/unshare", "/bin/unshare"}) {
        if (boost::filesystem::exists(path)) {
            return path;
        }
    }
    return std::string();
}

// The child execs this very binary; an empty string comes back when the link cannot be read.
std::string this_program() {
    std::vector<char> path(4096);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    return length > 0 ? std::string(path.data(), static_cast<size_t>(length)) : std::string();
}

}  // namespace

std::string small_disk_folder() {
    const char* folder = std::getenv(kFolderVariable);
    return folder != nullptr ? folder : "";
}

void run_on_small_disk(uint64_t bytes) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const std::string unshare = find_unshare();
    std::string unavailable;
    ProcessResult result;
    const TempDir mountPoint("small_disk");
    if (unshare.empty()) {
        unavailable = "no unshare program";
    } else {
        // $0 is the test program, $1 the mount point, $2 the test.
        const std::string script = "mount -t tmpfs -o size=" + std::to_string(bytes) +
                                   " tmpfs \"$1\" || exit " + std::to_string(kMountFailed) + "; " +
                                   kFolderVariable + "=\"$1\" exec \"$0\" --gtest_filter=\"$2\"";
        // Probing with `true` first tells a machine without user and mount namespaces apart from a
        // failing mount or test in the real run.
        const ProcessResult probe = run_process(unshare, {"-rm", "true"});
        if (probe.status != 0) {
            unavailable = "no user and mount namespace: " + probe.err;
        } else {
            result = run_process(
                unshare, {"-rm", "sh", "-c", script, this_program(), mountPoint.path(), name});
            // Only the script's own exit 97 counts as no tmpfs; any other status is judged below
            // as the child's result.
            if (result.status == kMountFailed) {
                unavailable = "no tmpfs mount: " + result.err;
            }
        }
    }
    if (!unavailable.empty()) {
        // GTEST_SKIP returns from this function, so neither branch reaches the check below.
        if (std::getenv("CI") != nullptr) {
            ADD_FAILURE() << "needs a tmpfs of its own: " << unavailable;
            return;
        }
        GTEST_SKIP() << "needs a tmpfs of its own: " << unavailable;
    }
    // Status 0 alone would also follow from a filter that matched no test; the OK line with this
    // test's name shows the case really ran.
    EXPECT_TRUE(result.status == 0 && result.out.find("[       OK ] " + name) != std::string::npos)
        << "on the small disk, exit status " << result.status << ":\n"
        << result.out << result.err;
}

bool fill_disk(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // Flushing each 4096-byte block makes a full disk show at once as a failing fflush, which ends
    // the loop; filling the disk is the aim, so the result stays true.
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size() &&
           std::fflush(file) == 0) {
    }
    std::fclose(file);
    return true;
}

}  // namespace vexa::test
