// Payloads of the shared-memory tests and of their peer program: a 64-byte record and a record
// too large for two copies in a small segment.
#pragma once

#include <cstdint>

namespace vexa::system::shared_memory::test {

struct ShmTestNode {
    int32_t id = 0;
    int32_t val = 0;
    char extra[56] = {};
};
static_assert(sizeof(ShmTestNode) == 64, "the small payload is 64 bytes");

struct ShmLargeTestNode {
    int32_t id = 0;
    int32_t val = 0;
    char data[102400] = {};
};

}  // namespace vexa::system::shared_memory::test
