// Base64 decoder: short texts in one call, a text decoded in pieces, and the Base64 sample file
// decoded whole against the run-length sample it was made from.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/encoding/base64_decoder.h"
#include "system/encoding/encoding_utils.h"
#include "system/util/file_utils.h"
#include "test_data.h"

using namespace vexa::system::encoding;

// One decoder serves all six calls and output is reused. Each expected value is only the latest
// text, so a whole-text decode replaces output instead of appending to it. Four characters give
// one, two or three bytes, depending on their padding.
TEST(Base64Decoder, simple) {
    Base64Decoder decoder;
    std::string output;

    ASSERT_TRUE(encode("aA==", decoder, output));
    ASSERT_EQ("h", output);
    ASSERT_TRUE(encode("aGU=", decoder, output));
    ASSERT_EQ("he", output);
    ASSERT_TRUE(encode("aGVs", decoder, output));
    ASSERT_EQ("hel", output);
    ASSERT_TRUE(encode("aGVsbA==", decoder, output));
    ASSERT_EQ("hell", output);
    ASSERT_TRUE(encode("aGVsbG8=", decoder, output));
    ASSERT_EQ("hello", output);
    ASSERT_TRUE(encode("aGVsbG8s", decoder, output));
    ASSERT_EQ("hello,", output);
}

TEST(Base64Decoder, streaming) {
    Base64Decoder decoder;
    const char* src = "aGVsbG8sIHdvcmxkIQ==";
    // 20 is the length of src. With dest zero-filled, its 14 bytes hold the 13 decoded characters
    // and a terminator.
    const size_t len = 20;
    char dest[14] = {};
    const size_t olen = sizeof(dest);
    size_t srcOffset = 0;
    size_t destOffset = 0;
    size_t read = 0;
    size_t written = 0;

    // One group of four characters gives three bytes, within the six bytes of room.
    ASSERT_TRUE(decoder.encode(src + srcOffset, 4, dest + destOffset, 6, StreamPositionBegin, read,
                               written));
    ASSERT_EQ(4u, read);
    ASSERT_EQ(3u, written);
    srcOffset += read;
    destOffset += written;

    // A middle call takes whole groups only: four of the six characters.
    ASSERT_TRUE(decoder.encode(src + srcOffset, 6, dest + destOffset, 5, StreamPositionBody, read,
                               written));
    ASSERT_EQ(4u, read);
    ASSERT_EQ(3u, written);
    srcOffset += read;
    destOffset += written;

    // "IQ==" closes the stream with one byte, so dest keeps its terminating zero.
    ASSERT_TRUE(decoder.encode(src + srcOffset, len - srcOffset, dest + destOffset,
                               olen - destOffset, StreamPositionEnd, read, written));
    // Twelve characters are three groups: nine bytes, less the two padded ones, leaves 7. In all,
    // 3 + 3 + 7 = 13.
    ASSERT_EQ(12u, read);
    ASSERT_EQ(7u, written);
    srcOffset += read;
    destOffset += written;

    std::string outString(dest);
    ASSERT_EQ("hello, world!", outString);
}

// The Base64 sample must decode to exactly the bytes of the run-length sample.
TEST(Base64Decoder, large) {
    namespace util = vexa::system::util;
    std::vector<unsigned char> base64Bytes =
        util::read_all_bytes(util::path_concat(kVexaTestDataBase, "encoding/00_large.base64"));
    std::vector<unsigned char> compareBytes =
        util::read_all_bytes(util::path_concat(kVexaTestDataBase, "encoding/00_large.compressed"));

    Base64Decoder decoder;
    std::vector<unsigned char> decodedBytes;
    ASSERT_TRUE(encode(base64Bytes, decoder, decodedBytes));
    // Sizes are compared first, so the loop below never indexes past decodedBytes.
    ASSERT_EQ(compareBytes.size(), decodedBytes.size());
    for (size_t i = 0; i < compareBytes.size(); ++i) {
        ASSERT_EQ(compareBytes[i], decodedBytes[i]);
    }
}
