/*
 * Checks the adaptor over a byte vector the test owns: a read gives its full count or zero and
 * leaves the position alone on failure, a write always appends at the vector's end, and seeking
 * throws.
 */
#include "system/serialization/buffer_stream_adaptor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace vexa::system::serialization {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(BufferStreamAdaptorTest, ReadsAllOrNothingAndAlwaysAppends) {
    Bytes bytes{1, 2, 3};
    BufferStreamAdaptor adaptor(&bytes);
    uint8_t buffer[4] = {};

    EXPECT_EQ(adaptor.read(buffer, 4), 0);
    EXPECT_EQ(adaptor.tell(), 0u);
    EXPECT_EQ(adaptor.read(buffer, 2), 2);
    // Appended after byte 3 though the read position is 2, so the next three-byte read gets 3,
    // 0x0A, 0x0B.
    EXPECT_EQ(adaptor.write("\x0A\x0B", 2), 2);
    EXPECT_EQ(bytes, (Bytes{1, 2, 3, 0x0A, 0x0B}));
    EXPECT_EQ(adaptor.read(buffer, 3), 3);
    EXPECT_EQ(buffer[2], 0x0B);
    EXPECT_TRUE(adaptor.endOfStream());
    EXPECT_THROW(adaptor.seek(io::SeekTypeBegin, 0), std::runtime_error);

    // The owner may shrink the vector under the read position.
    bytes.clear();
    EXPECT_EQ(adaptor.read(buffer, 1), 0);
}

}  // namespace
}  // namespace vexa::system::serialization
