/*
 * Builds the wait and wake of futex_word.h on the Linux futex system call, sleeping on the
 * atomic's own storage. The wait passes an absolute monotonic deadline through FUTEX_WAIT_BITSET
 * with the match-any mask, so a caller that loops after an early wake can pass the same deadline
 * again. FUTEX_PRIVATE_FLAG limits the word to this process.
 */
#include "system/detail/futex_word.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace vexa::system::detail {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t),
              "the kernel sleeps on the word itself");

namespace {

std::uint32_t* address_of(const std::atomic<std::uint32_t>& word) {
    return reinterpret_cast<std::uint32_t*>(const_cast<std::atomic<std::uint32_t>*>(&word));
}

}  // namespace

bool futex_wait_until(const std::atomic<std::uint32_t>& word, std::uint32_t expected,
                      std::chrono::steady_clock::time_point deadline) {
    // steady_clock is CLOCK_MONOTONIC, the clock an absolute FUTEX_WAIT_BITSET measures against.
    const auto sinceEpoch = deadline.time_since_epoch();
    // A deadline already past returns false without a system call. Otherwise the call's outcome is
    // not inspected and true is returned, so the caller rechecks the word and the deadline itself.
    if (deadline <= std::chrono::steady_clock::now()) {
        return false;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    timespec at{};
    at.tv_sec = static_cast<time_t>(seconds.count());
    at.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count());
    ::syscall(SYS_futex, address_of(word), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, expected, &at,
              nullptr, FUTEX_BITSET_MATCH_ANY);
    return true;
}

// Passing INT_MAX as the count wakes every sleeper.
void futex_wake_all(const std::atomic<std::uint32_t>& word) {
    ::syscall(SYS_futex, address_of(word), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, INT_MAX, nullptr,
              nullptr, 0);
}

}  // namespace vexa::system::detail
