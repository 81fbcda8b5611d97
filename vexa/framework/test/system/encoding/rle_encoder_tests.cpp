// Run-length encoder: the coded form of short inputs, the worst growth, a stream coded in chunks,
// and agreement with the run-length sample file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "system/encoding/encoding_utils.h"
#include "system/encoding/rle_codec.h"
#include "system/encoding/rle_encoder.h"
#include "system/util/file_utils.h"
#include "system/util/stop_watch.h"
#include "test_data.h"

using namespace vexa::system::encoding;
using byte_t = std::uint8_t;

// With 129 as the escape in force, any input byte equal to that escape costs four output bytes.
// They are the escape, 0, the other value (which becomes the escape), then the byte itself. Here
// the input alternates 129 and 127, so every byte hits the current escape.
TEST(RleEncoder, worstCase) {
    RleEncoder encoder(129, 127);
    const byte_t in[] = {129, 127, 129, 127};
    std::vector<unsigned char> out;

    ASSERT_TRUE(encode(std::vector<byte_t>(in, in + sizeof(in)), encoder, out));
    // Four input bytes at four output bytes each gives 16, the worst growth this pair of escapes
    // allows in the asserted output.
    ASSERT_EQ(16u, out.size());
    // 129 under escape 129 gives 129, 0, 127, 129, and 127 is now the escape. So the next 127
    // gives 127, 0, 129, 127, and the pattern repeats.
    ASSERT_EQ(129, out[0]);
    ASSERT_EQ(0, out[1]);
    ASSERT_EQ(127, out[2]);
    ASSERT_EQ(129, out[3]);
    ASSERT_EQ(127, out[4]);
    ASSERT_EQ(0, out[5]);
    ASSERT_EQ(129, out[6]);
    ASSERT_EQ(127, out[7]);
    ASSERT_EQ(129, out[8]);
    ASSERT_EQ(0, out[9]);
    ASSERT_EQ(127, out[10]);
    ASSERT_EQ(129, out[11]);
    ASSERT_EQ(127, out[12]);
    ASSERT_EQ(0, out[13]);
    ASSERT_EQ(129, out[14]);
    ASSERT_EQ(127, out[15]);
}

TEST(RleEncoder, simple) {
    RleEncoder encoder(129, 127);
    // in0 keeps 0, 1 and the pair of 123 as literals. The run of three 125 becomes escape, count,
    // value (129, 3, 125), so 7 bytes stay 7.
    const byte_t in0[] = {0, 1, 123, 123, 125, 125, 125};
    const byte_t in1[] = {0, 129, 123, 123, 123, 123, 125, 127};
    std::vector<unsigned char> out;

    ASSERT_TRUE(encode(std::vector<byte_t>(in0, in0 + sizeof(in0)), encoder, out));
    ASSERT_EQ(7u, out.size());
    ASSERT_EQ(0, out[0]);
    ASSERT_EQ(1, out[1]);
    ASSERT_EQ(123, out[2]);
    ASSERT_EQ(123, out[3]);
    ASSERT_EQ(129, out[4]);
    ASSERT_EQ(3, out[5]);
    ASSERT_EQ(125, out[6]);

    // The one-shot coding resets the encoder: in1 starts from escape 129 again.
    ASSERT_TRUE(encode(std::vector<byte_t>(in1, in1 + sizeof(in1)), encoder, out));
    // 13 bytes, not 7 plus 13: the one-shot encode replaces what out held rather than appending to
    // it.
    ASSERT_EQ(13u, out.size());
    ASSERT_EQ(0, out[0]);
    // 129 switches the escape to 127 (129, 0, 127, 129). The four 123 then code as 127, 4, 123,
    // and 125 stays literal. The final 127 switches back (127, 0, 129, 127).
    ASSERT_EQ(129, out[1]);
    ASSERT_EQ(0, out[2]);
    ASSERT_EQ(127, out[3]);
    ASSERT_EQ(129, out[4]);
    ASSERT_EQ(127, out[5]);
    ASSERT_EQ(4, out[6]);
    ASSERT_EQ(123, out[7]);
    ASSERT_EQ(125, out[8]);
    ASSERT_EQ(127, out[9]);
    ASSERT_EQ(0, out[10]);
    ASSERT_EQ(129, out[11]);
    ASSERT_EQ(127, out[12]);
}

TEST(RleEncoder, streaming) {
    RleEncoder encoder(129, 127);
    const byte_t src[] = {0, 129, 123, 123, 123, 123, 125, 127};
    const size_t len = sizeof(src);
    // After the first three calls destOffset is 0 + 1 + 4 = 5, so the last call gets 18 - 5 = 13
    // bytes, exactly what the coding needs.
    byte_t dest[18] = {};
    const size_t olen = sizeof(dest);
    size_t srcOffset = 0;
    size_t destOffset = 0;
    unsigned long read = 0;
    unsigned long written = 0;

    // Fewer than 6 bytes of room: nothing is coded, the call still succeeds.
    ASSERT_TRUE(encoder.encode(src + srcOffset, len - srcOffset, dest + destOffset, 5,
                               StreamPositionBegin, read, written));
    ASSERT_EQ(0u, read);
    ASSERT_EQ(0u, written);
    srcOffset += read;
    destOffset += written;

    ASSERT_TRUE(encoder.encode(src + srcOffset, len - srcOffset, dest + destOffset, 6,
                               StreamPositionBody, read, written));
    // With 6 bytes of room only the literal 0 is taken: one byte in, one byte out.
    ASSERT_EQ(1u, read);
    ASSERT_EQ(1u, written);
    srcOffset += read;
    destOffset += written;

    // The switch marker and 129: from here on 127 is the escape.
    ASSERT_TRUE(encoder.encode(src + srcOffset, len - srcOffset, dest + destOffset, 6,
                               StreamPositionBody, read, written));
    ASSERT_EQ(1u, read);
    // Four bytes for one input byte: 129, 0, 127, 129, the same as in the one-shot coding.
    ASSERT_EQ(4u, written);
    srcOffset += read;
    destOffset += written;

    // The end call codes the remaining 6 inputs into 8 bytes: 127, 4, 123 for the run, then 125,
    // then 127, 0, 129, 127. The escape switched two calls earlier is still in force, so the
    // encoder carries its state from call to call.
    ASSERT_TRUE(encoder.encode(src + srcOffset, len - srcOffset, dest + destOffset,
                               olen - destOffset, StreamPositionEnd, read, written));
    ASSERT_EQ(6u, read);
    ASSERT_EQ(8u, written);
    srcOffset += read;
    destOffset += written;

    // The same bytes as coding the input in one call.
    ASSERT_EQ(13u, destOffset);
    ASSERT_EQ(0, dest[0]);
    ASSERT_EQ(129, dest[1]);
    ASSERT_EQ(0, dest[2]);
    ASSERT_EQ(127, dest[3]);
    ASSERT_EQ(129, dest[4]);
    ASSERT_EQ(127, dest[5]);
    ASSERT_EQ(4, dest[6]);
    ASSERT_EQ(123, dest[7]);
    ASSERT_EQ(125, dest[8]);
    ASSERT_EQ(127, dest[9]);
    ASSERT_EQ(0, dest[10]);
    ASSERT_EQ(129, dest[11]);
    ASSERT_EQ(127, dest[12]);
}

TEST(RleEncoder, large) {
    namespace util = vexa::system::util;
    // The costs printed at the end are differences between marks taken from this one running
    // watch.
    util::StopWatch stopWatch;
    std::vector<unsigned char> rawBytes =
        util::read_all_bytes(util::path_concat(kVexaTestDataBase, "encoding/00_large.raw"));
    std::vector<unsigned char> compareBytes =
        util::read_all_bytes(util::path_concat(kVexaTestDataBase, "encoding/00_large.compressed"));
    const int64_t readCost = stopWatch.usSinceStart();
    // The body is compared from behind the header: a shorter file fails here, before any index.
    ASSERT_GE(compareBytes.size(), sizeof(RleFileHeader));

    RleEncoder encoder(129, 127);
    std::vector<unsigned char> encodedBytes;
    // The reservation is made before the allocation mark, so its cost falls in the allocation
    // interval and not in the encode time.
    encodedBytes.reserve(encoder.estimateEncodedSize(rawBytes.data(), rawBytes.size()));
    const int64_t allocMark = stopWatch.usSinceStart();

    // Each encode replaces encodedBytes, so after ten passes it holds one coding; the printed
    // encode cost covers all ten passes.
    for (int pass = 0; pass < 10; ++pass) {
        ASSERT_TRUE(encode(rawBytes, encoder, encodedBytes));
    }
    const int64_t encodeMark = stopWatch.usSinceStart();

    // The sample file is the header followed by the coded body, so the expected size is the file
    // size less sizeof(RleFileHeader).
    ASSERT_EQ(compareBytes.size() - sizeof(RleFileHeader), encodedBytes.size());
    for (size_t i = 0; i < encodedBytes.size(); ++i) {
        ASSERT_EQ(compareBytes[sizeof(RleFileHeader) + i], encodedBytes[i]);
    }
    // Microsecond counts are narrowed to int to match %d.
    fprintf(stderr, "Read cost: %d us, Mem Alloc cost: %d us, Encode cost: %d us\r\n",
            static_cast<int>(readCost), static_cast<int>(allocMark - readCost),
            static_cast<int>(encodeMark - allocMark));
}
