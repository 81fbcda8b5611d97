// The binary diagnosis form of unsigned integers, strings, sequences, maps, byte vectors and
// float vectors, byte for byte; each case writes into one stream and checks it whole.
#include <cstdarg>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <Eigen/Core>

#include "system/diagnosis/serializer.h"
#include "system/io/memory_write_stream.h"

namespace vexa::system::diagnosis::test::serialization_cases {
namespace {

using io::MemoryWriteStream;
using serialization::Serializer;

// The whole written content of `ms`: exactly `size` bytes, each given as one int argument.
void assert_binary(const MemoryWriteStream& ms, unsigned long size, ...) {
    // A wrong total returns from the helper here, before any argument is taken from the list.
    ASSERT_EQ(size, ms.size());
    va_list args;
    va_start(args, size);
    // A failed check returns at once; the list is ended on that way out too.
    struct ArgsEnd {
        va_list& list;
        ~ArgsEnd() { va_end(list); }
    } argsEnd{args};
    for (unsigned long i = 0; i < size; ++i) {
        // Each byte arrives promoted to int, whether it is passed as an int literal, a char such
        // as 'h' or a std::uint8_t from a buffer, so int is the type to take. The cast keeps the
        // low eight bits for the compare.
        const std::uint8_t v = static_cast<std::uint8_t>(va_arg(args, int));
        ASSERT_EQ(v, ms.buffer()[i]);
    }
}

}  // namespace

// Every write appends to the one stream, so each check repeats the earlier bytes. Integers go out
// at fixed width, least significant byte first, with no prefix: 1 + 2 + 4 + 8 gives the 15 bytes
// at the end.
TEST(DiagnosisSerialization, unsigned_ints) {
    MemoryWriteStream ms(512);
    assert_binary(ms, 0);

    std::uint8_t u8 = 8;
    Serializer<std::uint8_t>::write(ms, u8);
    assert_binary(ms, 1, 0x08);

    std::uint16_t u16 = 0x0106;
    Serializer<std::uint16_t>::write(ms, u16);
    // 0x0106 becomes 06 01, after the 08 already there.
    assert_binary(ms, 3, 0x08, 0x06, 0x01);

    std::uint32_t u32 = 0x00030002;
    Serializer<std::uint32_t>::write(ms, u32);
    assert_binary(ms, 7, 0x08, 0x06, 0x01, 0x02, 0x00, 0x03, 0x00);

    std::uint64_t u64 = 0x0000000600000004;
    Serializer<std::uint64_t>::write(ms, u64);
    // 0x0000000600000004 is written as 04 00 00 00 and then 06 00 00 00.
    assert_binary(ms, 15, 0x08, 0x06, 0x01, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x06,
                  0x00, 0x00, 0x00);
}

// A string is a four-byte little-endian length followed by its characters, with no terminator. The
// empty string is the four zero bytes alone.
TEST(DiagnosisSerialization, string) {
    MemoryWriteStream ms(512);
    assert_binary(ms, 0);

    std::string s;
    Serializer<std::string>::write(ms, s);
    assert_binary(ms, 4, 0x00, 0x00, 0x00, 0x00);

    s = "hello";
    Serializer<std::string>::write(ms, s);
    // "hello" adds 05 00 00 00 and five characters, so 4 + 4 + 5 = 13.
    assert_binary(ms, 13, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o');
}

// A vector of strings is a four-byte element count followed by each element in the string form,
// with nothing between elements.
TEST(DiagnosisSerialization, vector) {
    MemoryWriteStream ms(512);
    assert_binary(ms, 0);

    std::vector<std::string> v;
    Serializer<std::vector<std::string>>::write(ms, v);
    assert_binary(ms, 4, 0x00, 0x00, 0x00, 0x00);

    v.push_back("hello");
    Serializer<std::vector<std::string>>::write(ms, v);
    // One element adds the count 01 00 00 00 and the 9-byte string form: 13 bytes after the first
    // 4.
    assert_binary(ms, 17, 0x00, 0x00, 0x00, 0x00,  //
                  0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o');

    v.push_back("world");
    Serializer<std::vector<std::string>>::write(ms, v);
    // Two elements add 4 + 9 + 9 = 22 bytes, so 17 + 22 = 39.
    assert_binary(ms, 39, 0x00, 0x00, 0x00, 0x00,                                           //
                  0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o',  //
                  0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o',  //
                  0x05, 0x00, 0x00, 0x00, 'w', 'o', 'r', 'l', 'd');
}

// The list form differs from the vector form. The empty list is the single byte 0x00. One element
// adds 0x1E, the string form and a closing 0x00, so 1 + 1 + 9 + 1 = 12 bytes.
TEST(DiagnosisSerialization, list) {
    MemoryWriteStream ms(512);
    assert_binary(ms, 0);

    std::list<std::string> l;
    Serializer<std::list<std::string>>::write(ms, l);
    assert_binary(ms, 1, 0x00);

    l.push_back("hello");
    Serializer<std::list<std::string>>::write(ms, l);
    assert_binary(ms, 12, 0x00,  //
                  0x1E, 0x05, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o', 0x00);
}

TEST(DiagnosisSerialization, map) {
    MemoryWriteStream ms(512);
    assert_binary(ms, 0);

    std::map<std::string, std::uint32_t> m;
    Serializer<std::map<std::string, std::uint32_t>>::write(ms, m);
    assert_binary(ms, 1, 0x00);

    // 516368 is 0x0007E110, so the value reads 10 E1 07 00. Together with 0x1E, the 9-byte key and
    // the closing 0x00, the second write adds 15 bytes to the 1 already there.
    m["hello"] = 516368;
    Serializer<std::map<std::string, std::uint32_t>>::write(ms, m);
    assert_binary(ms, 16, 0x00,  //
                  0x1E, 0x05, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o', 0x10, 0xE1, 0x07, 0x00,
                  0x00);
}

// Byte vectors share the count prefix of the string vector, but each element is one raw byte. Four
// elements give 04 00 00 00 and then 08 09 FF FE.
TEST(DiagnosisSerialization, u8_vector) {
    MemoryWriteStream ms(512);
    assert_binary(ms, 0);

    std::vector<std::uint8_t> v;
    Serializer<std::vector<std::uint8_t>>::write(ms, v);
    assert_binary(ms, 4, 0x00, 0x00, 0x00, 0x00);

    v.push_back(8);
    v.push_back(9);
    v.push_back(255);
    v.push_back(254);
    Serializer<std::vector<std::uint8_t>>::write(ms, v);
    assert_binary(ms, 12, 0x00, 0x00, 0x00, 0x00,  //
                  0x04, 0x00, 0x00, 0x00, 0x08, 0x09, 0xFF, 0xFE);
}

// Fixed-size float vectors carry no count. Two floats take 8 bytes and three take 12, 20 in all.
TEST(DiagnosisSerialization, vectorf) {
    MemoryWriteStream ms(512);
    assert_binary(ms, 0);

    Eigen::Vector2f v2(1, 2);
    Serializer<Eigen::Vector2f>::write(ms, v2);
    // The expected bytes are read from the vector's own storage, so the case follows the host's
    // float layout and byte order instead of fixed values.
    const std::uint8_t* b2 = reinterpret_cast<const std::uint8_t*>(v2.data());
    assert_binary(ms, 8, b2[0], b2[1], b2[2], b2[3], b2[4], b2[5], b2[6], b2[7]);

    Eigen::Vector3f v3(3, 4, 5);
    Serializer<Eigen::Vector3f>::write(ms, v3);
    const std::uint8_t* b3 = reinterpret_cast<const std::uint8_t*>(v3.data());
    assert_binary(ms, 20, b2[0], b2[1], b2[2], b2[3], b2[4], b2[5], b2[6], b2[7],  //
                  b3[0], b3[1], b3[2], b3[3], b3[4], b3[5], b3[6], b3[7], b3[8], b3[9], b3[10],
                  b3[11]);
}

}  // namespace vexa::system::diagnosis::test::serialization_cases
