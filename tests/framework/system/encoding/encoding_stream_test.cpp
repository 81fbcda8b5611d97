#include "system/encoding/encoding_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "system/encoding/base64_decoder.h"
#include "system/encoding/base64_encoder.h"
#include "system/encoding/encoding_utils.h"
#include "system/encoding/rle_decoder.h"
#include "system/encoding/rle_encoder.h"

namespace vexa::system::encoding::encoding_stream_test {

using Bytes = std::vector<uint8_t>;

// Writes everything, ends the input and reads until the end, offering at most `chunk` bytes
// per call on both sides.
Bytes pump(EncodingStream& stream, const Bytes& input, size_t chunk) {
    Bytes output;
    Bytes buffer(chunk);
    size_t taken = 0;
    for (int guard = 0; guard < 1000000; ++guard) {
        if (stream.canWrite()) {
            const int written =
                stream.write(input.data() + taken, std::min(chunk, input.size() - taken));
            EXPECT_GE(written, 0);
            taken += static_cast<size_t>(written);
            if (taken == input.size()) {
                stream.endWrite();
            }
        }
        const int read = stream.read(buffer.data(), buffer.size());
        EXPECT_GE(read, 0);
        output.insert(output.end(), buffer.begin(), buffer.begin() + read);
        if (stream.endOfStream()) {
            return output;
        }
    }
    ADD_FAILURE() << "the stream never ended";
    return output;
}

Bytes randomRuns(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        bytes.insert(bytes.end(), 1 + rng() % 300, static_cast<uint8_t>(0x7E + rng() % 5));
        bytes.push_back(static_cast<uint8_t>(rng()));
    }
    bytes.resize(size);
    return bytes;
}

TEST(EncodingStreamTest, CodesEachInputAfterAReset) {
    RleEncoder encoder(0x81, 0x7F);
    EncodingStream stream(encoder, 10240, 10240);
    const Bytes in0 = {0x00, 0x01, 0x7B, 0x7B, 0x7D, 0x7D, 0x7D};
    EXPECT_EQ(stream.write(in0.data(), in0.size()), 7);
    Bytes out(20);
    // The final run may go on until the input ends.
    EXPECT_EQ(stream.read(out.data(), out.size()), 4);
    stream.endWrite();
    EXPECT_FALSE(stream.canWrite());
    EXPECT_EQ(stream.write(in0.data(), in0.size()), -1);
    EXPECT_EQ(stream.read(out.data(), out.size()), 3);
    EXPECT_TRUE(stream.endOfStream());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), Bytes({0x81, 0x03, 0x7D}));

    // The second stream starts from the first escape again.
    stream.reset();
    const Bytes in1 = {0x00, 0x81, 0x7B, 0x7B, 0x7B, 0x7B, 0x7D, 0x7F};
    EXPECT_EQ(stream.write(in1.data(), in1.size()), 8);
    stream.endWrite();
    stream.endWrite();
    EXPECT_EQ(stream.read(out.data(), out.size()), 13);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 13), Bytes({0x00, 0x81, 0x00, 0x7F, 0x81, 0x7F, 0x04,
                                                           0x7B, 0x7D, 0x7F, 0x00, 0x81, 0x7F}));
    EXPECT_TRUE(stream.endOfStream());
}

TEST(EncodingStreamTest, SmallBuffersGiveTheBytesOfOneCall) {
    const Bytes input = randomRuns(100000, 5);
    RleEncoder encoder(0x81, 0x7F);
    const Bytes whole = encode(input, encoder);
    // The source buffer must hold more than the 254 bytes of run the encoder may hold back.
    EncodingStream rle(encoder, 300, 7);
    EXPECT_EQ(pump(rle, input, 1000), whole);

    Base64Encoder base64Encoder;
    Base64Decoder base64Decoder;
    EncodingStream toText(base64Encoder, 10, 5);
    EncodingStream fromText(base64Decoder, 7, 3);
    const Bytes text = pump(toText, input, 64);
    EXPECT_EQ(text, encode(input, base64Encoder));
    EXPECT_EQ(pump(fromText, text, 13), input);
}

TEST(EncodingStreamTest, BufferSizesBoundWhatIsTaken) {
    RleEncoder encoder(0x81, 0x7F);
    EncodingStream stream(encoder, 4, 6);
    const Bytes input(10, 0x11);
    // The run waits in the source buffer, which then takes no more.
    EXPECT_EQ(stream.write(input.data(), input.size()), 4);
    EXPECT_EQ(stream.write(input.data(), input.size()), 0);
    stream.setSrcBufferSize(2);
    EXPECT_EQ(stream.write(input.data(), input.size()), 0) << "a size below the content is kept";
    stream.setSrcBufferSize(8);
    EXPECT_EQ(stream.write(input.data(), input.size()), 4);
    stream.endWrite();
    Bytes out(16);
    EXPECT_EQ(stream.read(out.data(), out.size()), 3);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), Bytes({0x81, 0x08, 0x11}));
    EXPECT_TRUE(stream.endOfStream());
}

// A coder that refuses a number of calls first, reporting counts that do not hold.
class RefusingCoder : public IEncoder {
public:
    explicit RefusingCoder(int refusals, size_t bogusCount)
        : refusals_(refusals), bogus_(bogusCount) {}

    bool encode(const void* src, size_t srcLen, void* dst, size_t dstLen, StreamPosition position,
                size_t& read, size_t& written) override {
        positions.push_back(position);
        if (refusals_ > 0) {
            --refusals_;
            if (bogus_ != 0) {
                read = bogus_;
                written = bogus_;
            }
            return false;
        }
        const size_t n = std::min(srcLen, dstLen);
        std::copy_n(static_cast<const uint8_t*>(src), n, static_cast<uint8_t*>(dst));
        read = n;
        written = n;
        return true;
    }
    size_t estimateEncodedSize(const void*, size_t len) const override { return len; }
    size_t estimateEncodedSize(size_t len) const override { return len; }
    void reset() override {}

    std::vector<int> positions;

private:
    int refusals_;
    size_t bogus_;
};

TEST(EncodingStreamTest, ARefusalMovesNothingAndBeginsNothing) {
    for (size_t bogus : {size_t(0), size_t(5), size_t(1) << 40}) {
        RefusingCoder coder(2, bogus);
        EncodingStream stream(coder, 16, 16);
        const Bytes input = {1, 2, 3, 4, 5, 6};
        EXPECT_EQ(stream.write(input.data(), 3), 3);
        Bytes out(16);
        EXPECT_EQ(stream.read(out.data(), out.size()), 0) << bogus;
        // The first call the coder takes codes all waiting input, the refused bytes included.
        EXPECT_EQ(stream.write(input.data() + 3, 3), 3);
        stream.endWrite();
        EXPECT_EQ(stream.read(out.data(), out.size()), 6) << bogus;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), input);
        EXPECT_TRUE(stream.endOfStream());
        EXPECT_EQ(coder.positions, std::vector<int>(3, StreamPositionBegin))
            << "the stream begins with the first call the coder takes";
    }
}

// Counts the calls that reach the decoder.
class CountedRleDecoder : public RleDecoder {
public:
    CountedRleDecoder() : RleDecoder(0x81, 0x7F) {}

    bool encode(const void* src, size_t srcLen, void* dst, size_t dstLen, StreamPosition position,
                size_t& read, size_t& written) override {
        ++calls;
        return RleDecoder::encode(src, srcLen, dst, dstLen, position, read, written);
    }

    int calls = 0;
};

TEST(EncodingStreamTest, ARefusalThatCannotBeRetriedFailsTheStream) {
    // A literal, a switch to escape 0x7F, then a switch marker under 0x7F that does not name
    // 0x81. The decoder refuses the marker after it has taken the switch before it: offered again,
    // the same bytes would read as a literal 0x81, a 0, a run of 127 zeros and a 5.
    const Bytes tokens = {0x01, 0x81, 0x00, 0x7F, 0x7F, 0x00, 0x05};
    {
        CountedRleDecoder decoder;
        Bytes whole;
        EXPECT_FALSE(encode(tokens, decoder, whole)) << "the one-shot decoder refuses them";
    }
    const struct {
        const char* what;
        std::vector<size_t> pieces;  // written one write() each, then endWrite()
        Bytes before;                // decoded before the refusal
        int callsToRefusal;
    } rows[] = {
        {"refused in the second call", {1, 6}, {0x01}, 2},
        // The escape and its count wait for the third byte of the marker through two calls.
        {"refused in the fourth call", {1, 1, 1, 4}, {0x01}, 4},
        // A first call that the decoder refuses is retried with Begin, which returns the decoder
        // to its start; the call that carries End cannot be retried.
        {"refused at Begin and then with End", {7}, {}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CountedRleDecoder decoder;
        EncodingStream stream(decoder, 64, 1024);
        Bytes out(1024);
        size_t offset = 0;
        for (const size_t piece : row.pieces) {
            EXPECT_EQ(static_cast<int>(piece), stream.write(tokens.data() + offset, piece));
            offset += piece;
        }
        stream.endWrite();
        EXPECT_EQ(row.callsToRefusal, decoder.calls);
        EXPECT_EQ(row.before.empty(), stream.endOfStream())
            << "a failed stream ends once the bytes coded before the refusal are read";
        const int read = stream.read(out.data(), out.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + std::max(read, 0)), row.before);
        if (!row.before.empty()) {
            EXPECT_EQ(-1, stream.read(out.data(), out.size()));
        } else {
            EXPECT_EQ(-1, read);
        }
        // A consumer that reads until the end stops; what it reads tells the failure.
        EXPECT_TRUE(stream.endOfStream());
        EXPECT_EQ(-1, stream.read(out.data(), out.size()));
        EXPECT_FALSE(stream.canWrite());
        EXPECT_EQ(-1, stream.write(tokens.data(), 1));
        EXPECT_EQ(row.callsToRefusal, decoder.calls) << "the decoder is not called again";

        // reset() starts a new stream from the first escape pair.
        stream.reset();
        const Bytes good = {0x01, 0x81, 0x03, 0x09};
        EXPECT_EQ(4, stream.write(good.data(), good.size()));
        stream.endWrite();
        EXPECT_EQ(4, stream.read(out.data(), out.size()));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Bytes({0x01, 0x09, 0x09, 0x09}));
        EXPECT_TRUE(stream.endOfStream());
    }
}

TEST(EncodingStreamConcurrencyTest, AProducerAndAConsumerThreadShareOneStream) {
    const Bytes input = randomRuns(200000, 9);
    RleEncoder encoder(0x81, 0x7F);
    const Bytes whole = encode(input, encoder);
    EncodingStream stream(encoder, 512, 64);

    std::thread producer([&] {
        size_t taken = 0;
        while (taken < input.size()) {
            const int written =
                stream.write(input.data() + taken, std::min<size_t>(333, input.size() - taken));
            taken += static_cast<size_t>(std::max(written, 0));
            if (written <= 0) {
                std::this_thread::yield();
            }
        }
        stream.endWrite();
    });
    Bytes output;
    Bytes buffer(100);
    while (!stream.endOfStream()) {
        const int read = stream.read(buffer.data(), buffer.size());
        output.insert(output.end(), buffer.begin(), buffer.begin() + std::max(read, 0));
        if (read <= 0) {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_EQ(output, whole);
}

}  // namespace vexa::system::encoding::encoding_stream_test
