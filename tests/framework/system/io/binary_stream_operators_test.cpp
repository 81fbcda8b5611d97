/*
 * Checks the binary << and >> operators over memory streams. Fixed-size values are written as
 * their little-endian bytes. Strings and byte vectors are written as a 4-byte little-endian count
 * followed by the body. Reads that find fewer bytes than they need throw std::runtime_error, and a
 * huge declared count fails without reserving that much memory.
 */
#include "system/io/binary_stream_operators.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "system/io/memory_read_stream.h"
#include "system/io/memory_write_stream.h"

namespace vexa::system::io {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies only the bytes counted by size(), not any unused room in the buffer.
Bytes written(const MemoryWriteStream& stream) {
    return Bytes(stream.buffer(), stream.buffer() + stream.size());
}

// Writes `value`, compares the bytes, and reads them back into a value of the same type.
template <typename T>
void expectForm(const T& value, const Bytes& bytes) {
    MemoryWriteStream out;
    out << value;
    EXPECT_EQ(written(out), bytes);

    // The reader gets its own copy of the expected bytes. endOfStream afterwards proves the read
    // consumed exactly what was written.
    MemoryReadStream in{Bytes(bytes)};
    T back{};
    in >> back;
    EXPECT_EQ(back, value);
    EXPECT_TRUE(in.endOfStream());
}

TEST(BinaryStreamOperatorsTest, ValuesHaveTheirLittleEndianForm) {
    expectForm(true, {0x01});
    expectForm(false, {0x00});
    expectForm('a', {0x61});
    expectForm(static_cast<unsigned char>(0xFE), {0xFE});
    expectForm(static_cast<signed char>(-2), {0xFE});
    expectForm(static_cast<unsigned short>(0x1234), {0x34, 0x12});
    expectForm(static_cast<short>(-2), {0xFE, 0xFF});
    expectForm(0x12345678u, {0x78, 0x56, 0x34, 0x12});
    expectForm(-2, {0xFE, 0xFF, 0xFF, 0xFF});
    expectForm(0x0102030405060708ul, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01});
    expectForm(-2l, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    expectForm(1.0f, {0x00, 0x00, 0x80, 0x3F});
    expectForm(1.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F});
    // Example: "abc" is the count 3 as 03 00 00 00, then 61 62 63; the empty string is the count
    // alone.
    expectForm(std::string("abc"), {0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63});
    expectForm(std::string(), {0x00, 0x00, 0x00, 0x00});
    expectForm(Bytes{0x00, 0xFF}, {0x02, 0x00, 0x00, 0x00, 0x00, 0xFF});
    expectForm(Bytes{}, {0x00, 0x00, 0x00, 0x00});
}

TEST(BinaryStreamOperatorsTest, OperatorsChainAndAnyNonZeroByteIsTrue) {
    // 02 reads as true, since any non-zero byte is true. Then count 1 and the byte 7A give "z",
    // replacing the old text.
    MemoryReadStream in(Bytes{0x02, 0x01, 0x00, 0x00, 0x00, 0x7A});
    bool flag = false;
    std::string text = "previous";
    in >> flag >> text;
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, "z");
}

TEST(BinaryStreamOperatorsTest, ShortBodiesThrow) {
    // Declares five bytes but carries three, so the body read comes up short.
    const Bytes countFiveThreeBytes{0x05, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03};
    Bytes vector;
    MemoryReadStream in{Bytes(countFiveThreeBytes)};
    try {
        in >> vector;
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "failed to exactly read stream to buffer");
    }

    MemoryReadStream shortInt(Bytes{0x01, 0x02});
    int value = 0;
    EXPECT_THROW(shortInt >> value, std::runtime_error);
    MemoryWriteStream out;
    // A write stream refuses reads, so even reading an int from it throws.
    EXPECT_THROW(out >> value, std::runtime_error);
}

TEST(BinaryStreamOperatorsTest, HugeDeclaredCountFailsWithoutAllocatingIt) {
    // The count is the largest 4-byte value, with only three body bytes behind it. The capacity
    // checks show the reader did not reserve the declared size before finding the body short.
    const Bytes crafted{0xFF, 0xFF, 0xFF, 0xFF, 0x61, 0x62, 0x63};
    std::string text;
    MemoryReadStream textIn{Bytes(crafted)};
    EXPECT_THROW(textIn >> text, std::runtime_error);
    EXPECT_LT(text.capacity(), 1u << 20);

    Bytes bytes;
    MemoryReadStream bytesIn{Bytes(crafted)};
    EXPECT_THROW(bytesIn >> bytes, std::runtime_error);
    EXPECT_LT(bytes.capacity(), 1u << 20);
}

TEST(BinaryStreamOperatorsTest, BodiesLongerThanOneReadChunkRoundTrip) {
    // i * 31 truncated to char varies the bytes, so a misplaced or repeated piece of this 300 KiB
    // body would fail the comparison.
    std::string text(300 * 1024, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>(i * 31);
    }
    MemoryWriteStream out;
    out << text;
    MemoryReadStream in(out.buffer(), out.size());
    std::string back;
    in >> back;
    EXPECT_EQ(back, text);
}

}  // namespace
}  // namespace vexa::system::io
