// The process's peak resident memory around a piece of work, for tests that bound what a reply
// may cost: reset_peak_memory() before the work, peak_memory_bytes() after it (Linux: the
// kernel's high-water mark of the resident set, which clear_refs resets).
#pragma once

#include <cstddef>

namespace vexa::test {

// Whether this build runs under AddressSanitizer or ThreadSanitizer, whose shadow memory and
// slower code make memory and time figures of the plain build meaningless.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

// Lowers the high-water mark to the present resident set; false when the kernel refuses.
bool reset_peak_memory();
// The high-water mark in bytes; 0 when it cannot be read.
std::size_t peak_memory_bytes();
// The present resident set in bytes; 0 when it cannot be read.
std::size_t resident_memory_bytes();

}  // namespace vexa::test
