// A process that cannot get more memory, for tests of what a failed allocation does: the address
// space is bounded to what the process maps now and a given amount more, so that one allocation
// beyond that amount fails (std::bad_alloc) while small ones go on succeeding. For good: meant
// for a process of its own, such as the child of a death test. Not under a sanitizer, whose
// allocator reserves more than any such bound leaves.
#pragma once

#include <cstddef>

namespace vexa::test {

// False when the present size cannot be read or the bound not set.
bool bound_address_space(std::size_t spareBytes);

}  // namespace vexa::test
