/*
 * Fills the whole buffer from getrandom: each partial read moves the offset forward, a read
 * interrupted by a signal is retried, and any other error returns false at once.
 */
#include "system/util/detail/kernel_random.h"

#include <sys/random.h>

#include <cerrno>

namespace vexa::system::util::detail {

bool fill_from_kernel_random(unsigned char* data, std::size_t length) {
    std::size_t offset = 0;
    while (offset < length) {
        const ssize_t count = ::getrandom(data + offset, length - offset, 0);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        offset += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace vexa::system::util::detail
