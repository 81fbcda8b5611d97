/*
 * Measures the process's resident memory through procfs. Resetting writes to
 * /proc/self/clear_refs, and both readers scan /proc/self/status for one named field and turn its
 * kB figure into bytes.
 */
#include "support/peak_memory.h"

#include <fstream>
#include <string>

namespace vexa::test {
namespace {

// A "<name>: <n> kB" line of /proc/self/status, in bytes.
std::size_t status_kilobytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matching the name with its colon keeps "VmHWM" from matching a longer field that only
        // starts with it; with no such line, or no readable file, the result is 0.
        if (line.compare(0, name.size() + 1, name + ":") == 0) {
            return static_cast<std::size_t>(std::stoull(line.substr(name.size() + 1))) * 1024;
        }
    }
    return 0;
}

}  // namespace

bool reset_peak_memory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

std::size_t peak_memory_bytes() {
    return status_kilobytes("VmHWM");
}

std::size_t resident_memory_bytes() {
    return status_kilobytes("VmRSS");
}

}  // namespace vexa::test
