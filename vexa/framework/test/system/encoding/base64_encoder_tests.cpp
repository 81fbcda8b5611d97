// Base64 encoder: short texts in one call, and a text coded in pieces under the three stream
// positions with restricted input and output room.
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "system/encoding/base64_encoder.h"
#include "system/encoding/encoding_utils.h"

using namespace vexa::system::encoding;

TEST(Base64Encoder, simple) {
    Base64Encoder encoder;
    std::string output;

    ASSERT_TRUE(encode("h", encoder, output));
    ASSERT_EQ("aA==", output);
    ASSERT_TRUE(encode("he", encoder, output));
    ASSERT_EQ("aGU=", output);
    ASSERT_TRUE(encode("hel", encoder, output));
    ASSERT_EQ("aGVs", output);
    ASSERT_TRUE(encode("hell", encoder, output));
    ASSERT_EQ("aGVsbA==", output);
    ASSERT_TRUE(encode("hello", encoder, output));
    ASSERT_EQ("aGVsbG8=", output);
    ASSERT_TRUE(encode("hello,", encoder, output));
    ASSERT_EQ("aGVsbG8s", output);
}

TEST(Base64Encoder, streaming) {
    Base64Encoder encoder;
    const char* src = "hello, world!";
    const size_t len = 13;
    char dest[21] = {};
    const size_t olen = sizeof(dest);
    size_t srcOffset = 0;
    size_t destOffset = 0;
    size_t read = 0;
    size_t written = 0;

    // Six bytes offered with room for five characters: one whole group fits.
    ASSERT_TRUE(encoder.encode(src + srcOffset, 3, dest + destOffset, 6, StreamPositionBegin, read,
                               written));
    ASSERT_EQ(3u, read);
    ASSERT_EQ(4u, written);
    srcOffset += read;
    destOffset += written;

    ASSERT_TRUE(encoder.encode(src + srcOffset, 6, dest + destOffset, 5, StreamPositionBody, read,
                               written));
    ASSERT_EQ(3u, read);
    ASSERT_EQ(4u, written);
    srcOffset += read;
    destOffset += written;

    // A middle call takes whole groups only: six of the seven bytes left.
    ASSERT_TRUE(encoder.encode(src + srcOffset, len - srcOffset, dest + destOffset,
                               olen - destOffset, StreamPositionBody, read, written));
    ASSERT_EQ(6u, read);
    ASSERT_EQ(8u, written);
    srcOffset += read;
    destOffset += written;

    ASSERT_TRUE(encoder.encode(src + srcOffset, len - srcOffset, dest + destOffset,
                               olen - destOffset, StreamPositionEnd, read, written));
    ASSERT_EQ(1u, read);
    ASSERT_EQ(4u, written);
    srcOffset += read;
    destOffset += written;

    std::string outString(dest);
    ASSERT_EQ("aGVsbG8sIHdvcmxkIQ==", outString);
}
