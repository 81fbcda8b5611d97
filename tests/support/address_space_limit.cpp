/*
 * Bounds the soft address-space limit to the process's present virtual size, read as the VmSize
 * kilobytes in /proc/self/status, plus spareBytes, while keeping the hard limit that getrlimit
 * returned.
 */
#include "support/address_space_limit.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace vexa::test {

bool bound_address_space(std::size_t spareBytes) {
    std::ifstream status("/proc/self/status");
    std::string field;
    std::size_t mappedKilobytes = 0;
    while (status >> field) {
        if (field == "VmSize:") {
            status >> mappedKilobytes;
            break;
        }
    }
    // Zero means VmSize was not found or the file could not be read, so no bound is set.
    if (mappedKilobytes == 0) {
        return false;
    }
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = static_cast<rlim_t>(mappedKilobytes * 1024 + spareBytes);
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace vexa::test
