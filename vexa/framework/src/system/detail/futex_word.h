// Sleeping on one 32-bit word until another thread changes it and wakes the sleepers: the least a
// one-shot hand-over needs, with no mutex for the woken thread to take again. Waking an address
// nobody sleeps on, or whose owner has just gone, does nothing but cost the call.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vexa::system::detail {

// Sleeps while `word` holds `expected`, until woken or `deadline` (monotonic) has passed; may also
// return early for no reason. False once the deadline has passed.
bool futex_wait_until(const std::atomic<std::uint32_t>& word, std::uint32_t expected,
                      std::chrono::steady_clock::time_point deadline);

// Wakes every thread sleeping on `word`.
void futex_wake_all(const std::atomic<std::uint32_t>& word);

}  // namespace vexa::system::detail
