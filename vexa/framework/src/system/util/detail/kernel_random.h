// Bytes from the kernel's random source, for keys and identifiers.
#pragma once

#include <cstddef>

namespace vexa::system::util::detail {

// Fills `length` bytes, retrying reads cut short or interrupted by a signal. False on any other
// failure, with errno telling why; the buffer is then partly filled and must not be used.
bool fill_from_kernel_random(unsigned char* data, std::size_t length);

}  // namespace vexa::system::util::detail
