// A disk that fills for real, for writers that must meet "no space left on device": the calling
// test runs again in a child process with a tmpfs of a few hundred KiB of its own, in a user and
// mount namespace of the child's own, so that nothing else on the machine runs short of room.
//
//   TEST(Suite, Case) {
//       const std::string disk = vexa::test::small_disk_folder();
//       if (disk.empty()) {
//           vexa::test::run_on_small_disk(256 * 1024);
//           return;
//       }
//       ... the case itself, writing below `disk` ...
//   }
#pragma once

#include <cstdint>
#include <string>

namespace vexa::test {

// In the child, the folder the tmpfs is mounted on; "" in the test's own process.
std::string small_disk_folder();

// Runs the current test again in a child process on a tmpfs of `bytes` and reports the child's
// failures as this test's. A machine that cannot give a process such a disk fails the test with
// the reason under CI (the environment variable CI set), and skips it with the reason elsewhere.
void run_on_small_disk(uint64_t bytes);

// Fills what is left of the disk with a file of its own at `path`, until the disk refuses more;
// false when the file cannot be made.
bool fill_disk(const std::string& path);

}  // namespace vexa::test
