// The memory write stream stores values as raw little-endian bytes, back to back, and counts only
// the bytes written.
#include <cstdint>

#include <gtest/gtest.h>

#include "system/io/memory_write_stream.h"

namespace vexa::system::io {

TEST(MemoryWriteStream, simple) {
    std::uint8_t u8 = 0x08;
    std::uint16_t u16 = 0x0106;
    std::uint32_t u32 = 0x00030002;
    std::uint64_t u64 = 0x0000000600000004;
    // The constructor argument is not content: the stream starts with size 0.
    MemoryWriteStream ms(512);
    ASSERT_EQ(0, ms.size());

    // A zero-length write with a null pointer adds nothing to the size.
    ms.write(nullptr, 0);
    ASSERT_EQ(0, ms.size());

    ms.write(&u8, sizeof(u8));
    ASSERT_EQ(1, ms.size());
    ASSERT_EQ(u8, ms.buffer()[0]);

    // 0x0106 lands low byte first, 0x06 then 0x01, right after the single u8.
    ms.write(&u16, sizeof(u16));
    ASSERT_EQ(3, ms.size());
    ASSERT_EQ(u8, ms.buffer()[0]);
    ASSERT_EQ(0x06u, ms.buffer()[1]);
    ASSERT_EQ(0x01u, ms.buffer()[2]);

    // The earlier bytes are checked again after every write, so each append leaves what came
    // before untouched.
    ms.write(&u32, sizeof(u32));
    ASSERT_EQ(7, ms.size());
    ASSERT_EQ(u8, ms.buffer()[0]);
    ASSERT_EQ(0x06u, ms.buffer()[1]);
    ASSERT_EQ(0x01u, ms.buffer()[2]);
    ASSERT_EQ(0x02u, ms.buffer()[3]);
    ASSERT_EQ(0x00u, ms.buffer()[4]);
    ASSERT_EQ(0x03u, ms.buffer()[5]);
    ASSERT_EQ(0x00u, ms.buffer()[6]);

    ms.write(&u64, sizeof(u64));
    // 15 = 1 + 2 + 4 + 8, the four values packed with no padding between them.
    ASSERT_EQ(15, ms.size());
    ASSERT_EQ(u8, ms.buffer()[0]);
    ASSERT_EQ(0x06u, ms.buffer()[1]);
    ASSERT_EQ(0x01u, ms.buffer()[2]);
    ASSERT_EQ(0x02u, ms.buffer()[3]);
    ASSERT_EQ(0x00u, ms.buffer()[4]);
    ASSERT_EQ(0x03u, ms.buffer()[5]);
    ASSERT_EQ(0x00u, ms.buffer()[6]);
    ASSERT_EQ(0x04u, ms.buffer()[7]);
    ASSERT_EQ(0x00u, ms.buffer()[8]);
    ASSERT_EQ(0x00u, ms.buffer()[9]);
    ASSERT_EQ(0x00u, ms.buffer()[10]);
    ASSERT_EQ(0x06u, ms.buffer()[11]);
    ASSERT_EQ(0x00u, ms.buffer()[12]);
    ASSERT_EQ(0x00u, ms.buffer()[13]);
    ASSERT_EQ(0x00u, ms.buffer()[14]);
}

}  // namespace vexa::system::io
