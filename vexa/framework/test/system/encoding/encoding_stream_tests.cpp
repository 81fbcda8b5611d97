// The encoding stream over the run-length encoder: the write, endWrite, read protocol and its
// end, reuse after reset(), and a large input coded in pieces giving the stored run-length file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "system/encoding/encoding_stream.h"
#include "system/encoding/rle_codec.h"
#include "system/encoding/rle_encoder.h"
#include "system/io/memory_write_stream.h"
#include "system/util/file_utils.h"
#include "system/util/stop_watch.h"
#include "test_data.h"

using namespace vexa::system::encoding;

TEST(EncodingStream, simple) {
    RleEncoder encoder(129, 127);
    EncodingStream stream(encoder, 10240, 10240);
    const std::uint8_t in0[] = {0, 1, 123, 123, 125, 125, 125};
    const std::uint8_t in1[] = {0, 129, 123, 123, 123, 123, 125, 127};
    std::vector<std::uint8_t> out(20, 0);

    stream.reset();
    ASSERT_EQ(7, stream.write(in0, sizeof(in0)));
    stream.endWrite();
    ASSERT_FALSE(stream.canWrite());
    ASSERT_EQ(7, stream.read(&out[0], out.size()));
    ASSERT_TRUE(stream.endOfStream());
    ASSERT_EQ(0, out[0]);
    ASSERT_EQ(1, out[1]);
    ASSERT_EQ(123, out[2]);
    ASSERT_EQ(123, out[3]);
    ASSERT_EQ(129, out[4]);
    ASSERT_EQ(3, out[5]);
    ASSERT_EQ(125, out[6]);

    // reset() resets the encoder too: the second input starts from escape 129 again.
    stream.reset();
    ASSERT_EQ(sizeof(in1), stream.write(in1, sizeof(in1)));
    stream.endWrite();
    ASSERT_FALSE(stream.canWrite());
    ASSERT_EQ(13, stream.read(&out[0], out.size()));
    ASSERT_TRUE(stream.endOfStream());
    ASSERT_EQ(0, out[0]);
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

TEST(EncodingStream, large) {
    namespace util = vexa::system::util;
    util::StopWatch stopWatch;
    std::vector<unsigned char> rawBytes =
        util::read_all_bytes(util::path_concat(kVexaTestDataBase, "encoding/00_large.raw"));
    std::vector<unsigned char> compareBytes =
        util::read_all_bytes(util::path_concat(kVexaTestDataBase, "encoding/00_large.compressed"));
    const int64_t readCost = stopWatch.usSinceStart();
    // The header holds the raw length in 32 bits.
    ASSERT_LE(rawBytes.size(), UINT32_MAX);

    RleEncoder encoder(129, 127);
    EncodingStream stream(encoder, 10240, 10240);
    vexa::system::io::MemoryWriteStream outStream(512);
    RleFileHeader header = {{'R', 'L', 'E'}, 0x81, 0x7F, static_cast<uint32_t>(rawBytes.size())};
    outStream.write(&header, sizeof(header));

    std::vector<unsigned char> buffer(10240);
    size_t taken = 0;
    // A coder that stops making progress must fail the case, not hang the run: every round
    // that moves no byte in or out counts, any progress starts the count again.
    int idleRounds = 0;
    const int kMaxIdleRounds = 16;
    while (true) {
        int written = 0;
        if (stream.canWrite()) {
            written = stream.write(rawBytes.data() + taken, rawBytes.size() - taken);
            ASSERT_GE(written, 0);
            taken += written;
            if (taken == rawBytes.size()) {
                stream.endWrite();
            }
        }
        int read = stream.read(&buffer[0], buffer.size());
        ASSERT_GE(read, 0);
        const int progress = written + read;
        written = outStream.write(&buffer[0], read);
        ASSERT_EQ(read, written);
        if (stream.endOfStream()) {
            break;
        }
        idleRounds = progress > 0 ? 0 : idleRounds + 1;
        ASSERT_LT(idleRounds, kMaxIdleRounds);
    }
    const int64_t totalCost = stopWatch.usSinceStart();

    ASSERT_EQ(compareBytes.size(), outStream.size());
    for (size_t i = 0; i < outStream.size(); ++i) {
        ASSERT_EQ(compareBytes[i], outStream.buffer()[i]);
    }
    fprintf(stderr, "Read cost: %d us, Encode cost: %d us\r\n", static_cast<int>(readCost),
            static_cast<int>(totalCost - readCost));
}
