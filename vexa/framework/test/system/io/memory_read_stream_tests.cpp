// The memory read stream hands back little-endian values from a fixed byte image.
#include <cstdint>

#include <gtest/gtest.h>

#include "system/io/memory_read_stream.h"

namespace vexa::system::io {

TEST(MemoryReadStream, simple) {
    // 0x08, 0x0106, 0x00030002 and 0x0000000600000004, little-endian, back to back.
    static const std::uint8_t binaryToTest[15] = {0x08, 0x06, 0x01, 0x02, 0x00, 0x03, 0x00, 0x04,
                                                  0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00};
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    std::uint64_t u64 = 0;
    MemoryReadStream ms(binaryToTest, 15, MemoryReadStream::MemoryReadStreamFlag(0));

    ASSERT_EQ(1, ms.read(&u8, sizeof(u8)));
    ASSERT_EQ(2, ms.read(&u16, sizeof(u16)));
    ASSERT_EQ(4, ms.read(&u32, sizeof(u32)));
    ASSERT_EQ(8, ms.read(&u64, sizeof(u64)));
    ASSERT_EQ(0x08u, u8);
    ASSERT_EQ(0x0106u, u16);
    ASSERT_EQ(0x00030002u, u32);
    ASSERT_EQ(0x0000000600000004ul, u64);
}

}  // namespace vexa::system::io
