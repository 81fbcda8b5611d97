// Run-length decoder: whole inputs in one call, a stream decoded in chunks into a destination
// that fills up, and the run-length sample file decoded against its raw bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "system/encoding/encoding_utils.h"
#include "system/encoding/rle_codec.h"
#include "system/encoding/rle_decoder.h"
#include "system/util/file_utils.h"
#include "system/util/stop_watch.h"
#include "test_data.h"

using namespace vexa::system::encoding;
using byte_t = std::uint8_t;

// Each input gets its own decoder built on the pair 129 and 127, so none starts from what an
// earlier input left behind.
TEST(RleDecoder, simple) {
    // Read against out0, the input splits into the triples 129,0,127 and 127,0,129, which yield
    // nothing, and the single bytes between them: 129,0,127 | 129 | 127,0,129 | 127, twice over.
    const byte_t in0[] = {129, 0, 127, 129, 127, 0, 129, 127, 129, 0, 127, 129, 127, 0, 129, 127};
    const byte_t out0[] = {129, 127, 129, 127};
    // in1 differs from out1 only in 129, 3, 125, which stands for three 125s: 7 bytes in, 7 bytes
    // out.
    const byte_t in1[] = {0, 1, 123, 123, 129, 3, 125};
    const byte_t out1[] = {0, 1, 123, 123, 125, 125, 125};
    // Split as 0 | 129,0,127 | 129 | 127,4,123 | 125 | 127,0,129 | 127. After the first triple,
    // 129 is a plain byte and 127 starts the run of four 123s; after the second triple, 127 is
    // plain again.
    const byte_t in2[] = {0, 129, 0, 127, 129, 127, 4, 123, 125, 127, 0, 129, 127};
    const byte_t out2[] = {0, 129, 123, 123, 123, 123, 125, 127};
    {
        RleDecoder decoder_(129, 127);
        std::vector<unsigned char> out_;
        ASSERT_TRUE(encode(std::vector<byte_t>(in0, in0 + sizeof(in0)), decoder_, out_));
        // The sizes are compared first so the loop stays inside out_.
        ASSERT_EQ(sizeof(out0), out_.size());
        for (size_t i = 0; i < sizeof(out0); ++i) {
            ASSERT_EQ(out0[i], out_[i]);
        }
    }
    {
        RleDecoder decoder_(129, 127);
        std::vector<unsigned char> out_;
        ASSERT_TRUE(encode(std::vector<byte_t>(in1, in1 + sizeof(in1)), decoder_, out_));
        ASSERT_EQ(sizeof(out1), out_.size());
        for (size_t i = 0; i < sizeof(out1); ++i) {
            ASSERT_EQ(out1[i], out_[i]);
        }
    }
    {
        RleDecoder decoder_(129, 127);
        std::vector<unsigned char> out_;
        ASSERT_TRUE(encode(std::vector<byte_t>(in2, in2 + sizeof(in2)), decoder_, out_));
        ASSERT_EQ(sizeof(out2), out_.size());
        for (size_t i = 0; i < sizeof(out2); ++i) {
            ASSERT_EQ(out2[i], out_[i]);
        }
    }
}

TEST(RleDecoder, streaming) {
    RleDecoder decoder(129, 127);
    const byte_t src[] = {0, 129, 0, 127, 129, 127, 4, 123, 125, 127, 0, 129, 127};
    const size_t len = sizeof(src);
    byte_t dest[8] = {};
    const size_t olen = sizeof(dest);
    size_t srcOffset = 0;
    size_t destOffset = 0;
    unsigned long read = 0;
    unsigned long written = 0;

    // The run (127, 4, 123) needs 4 bytes, 3 are left: the call stops before it.
    ASSERT_TRUE(decoder.encode(src + srcOffset, len - srcOffset, dest + destOffset, 5,
                               StreamPositionBegin, read, written));
    // This call reads 0, the triple 129,0,127 and the plain 129, and writes 0 and 129.
    ASSERT_EQ(5u, read);
    ASSERT_EQ(2u, written);
    srcOffset += read;
    destOffset += written;

    // The run fills the room; the literal 125 stays unread.
    ASSERT_TRUE(decoder.encode(src + srcOffset, len - srcOffset, dest + destOffset, 4,
                               StreamPositionBody, read, written));
    ASSERT_EQ(3u, read);
    ASSERT_EQ(4u, written);
    srcOffset += read;
    destOffset += written;

    // The end call takes 125 and 127,0,129,127: five bytes in, 125 and 127 out. That fills dest to
    // 2 + 4 + 2 = 8.
    ASSERT_TRUE(decoder.encode(src + srcOffset, len - srcOffset, dest + destOffset,
                               olen - destOffset, StreamPositionEnd, read, written));
    ASSERT_EQ(5u, read);
    ASSERT_EQ(2u, written);
    srcOffset += read;
    destOffset += written;

    ASSERT_EQ(0, dest[0]);
    ASSERT_EQ(129, dest[1]);
    ASSERT_EQ(123, dest[2]);
    ASSERT_EQ(123, dest[3]);
    ASSERT_EQ(123, dest[4]);
    ASSERT_EQ(123, dest[5]);
    ASSERT_EQ(125, dest[6]);
    ASSERT_EQ(127, dest[7]);
}

TEST(RleDecoder, large) {
    namespace util = vexa::system::util;
    util::StopWatch stopWatch;
    std::vector<unsigned char> compressedBytes =
        util::read_all_bytes(util::path_concat(kVexaTestDataBase, "encoding/00_large.compressed"));
    std::vector<unsigned char> compareBytes =
        util::read_all_bytes(util::path_concat(kVexaTestDataBase, "encoding/00_large.raw"));
    // The escape pair comes from the header and the body follows it: a file without a body fails
    // here, before a header byte that is not there is read.
    ASSERT_GT(compressedBytes.size(), sizeof(RleFileHeader));
    // The body is copied out so the decoder sees no header bytes.
    std::vector<unsigned char> compressedBody(compressedBytes.begin() + sizeof(RleFileHeader),
                                              compressedBytes.end());
    const int64_t readCost = stopWatch.usSinceStart();

    // Bytes 3 and 4 are the two marker values. The writer's RleFileHeader puts 0x81 and 0x7F (129
    // and 127) there, after the three signature bytes.
    RleDecoder decoder(compressedBytes[3], compressedBytes[4]);
    std::vector<unsigned char> decodedBytes;
    // Reserving the estimated size before allocMark keeps the allocation out of the decode timing.
    decodedBytes.reserve(decoder.estimateEncodedSize(compressedBody.data(), compressedBody.size()));
    const int64_t allocMark = stopWatch.usSinceStart();

    // Ten passes into the same vector still end at the raw size checked below, so each encode call
    // replaces the output rather than appending to it. The decode time covers all ten passes.
    for (int pass = 0; pass < 10; ++pass) {
        ASSERT_TRUE(encode(compressedBody, decoder, decodedBytes));
    }
    const int64_t decodeMark = stopWatch.usSinceStart();

    ASSERT_EQ(compareBytes.size(), decodedBytes.size());
    for (size_t i = 0; i < compareBytes.size(); ++i) {
        ASSERT_EQ(compareBytes[i], decodedBytes[i]);
    }
    // The timings are only printed; nothing asserts on them.
    fprintf(stderr, "Read cost: %d us, Mem Alloc cost: %d us, Decode cost: %d us\r\n",
            static_cast<int>(readCost), static_cast<int>(allocMark - readCost),
            static_cast<int>(decodeMark - allocMark));
}
