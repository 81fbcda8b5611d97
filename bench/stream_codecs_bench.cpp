// The diagnosis record streams and the streaming coders against what they stand beside, in one
// process: writing and reading 1 KiB records against memcpy of the same bytes, and the coders
// driven through the encoding stream, and by a caller in pieces of the same size, against the
// one-shot codecs that the JSON byte-vector form uses, on the same bytes. Rows run paired and
// interleaved (bench_support.h); the ratio is peer time / kit time, so above 1 the kit is faster.
//
//   stream_codecs_bench [--records=N] [--size=BYTES] [--buffer=BYTES] [--reps=N]
//                       [--sample-ms=MS] [--only=TEXT]
//
// --records is the count of 1 KiB records per call (default 4096), --size the coders' payload
// (default 4 MiB), --buffer the encoding stream's two buffers (default 64 KiB).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "bench_support.h"
#include "message/message.h"
#include "system/diagnosis/message_read_stream.h"
#include "system/diagnosis/message_write_stream.h"
#include "system/diagnosis/serializer.h"
#include "system/encoding/base64_decoder.h"
#include "system/encoding/base64_encoder.h"
#include "system/encoding/encoding_stream.h"
#include "system/encoding/rle_bytes.h"
#include "system/encoding/rle_decoder.h"
#include "system/encoding/rle_encoder.h"
#include "system/io/memory_read_stream.h"
#include "system/io/memory_write_stream.h"
#include "system/util/base64.h"

namespace {

using vexa::bench::argument;
using vexa::bench::Comparison;
using vexa::bench::keep;
using vexa::bench::text_argument;
namespace diagnosis = vexa::system::diagnosis;
namespace encoding = vexa::system::encoding;
namespace io = vexa::system::io;

using Bytes = std::vector<std::uint8_t>;

// Every record body must come to exactly this many bytes; the require after the body is serialized
// checks it, so changing the value size here or in the serializer calls breaks that check first.
constexpr std::size_t kRecordSize = 1024;
// The timestamp and the value's 32-bit count leave this much of a record for the bytes.
constexpr std::size_t kRecordValueSize = kRecordSize - 8 - 4;

// A write target over a buffer allocated once; every call starts again at its beginning.
class SinkStream : public io::IStream {
public:
    // The buffer is sized and filled once here, so write never allocates during a timed run; bytes
    // past the capacity are dropped.
    explicit SinkStream(std::size_t capacity) : bytes_(capacity, 1) {}

    // Only the position goes back to zero: the next write overwrites from the start, and size()
    // then counts only what was written since.
    void rewind() { position_ = 0; }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return position_; }

    bool isOpen() override { return true; }
    bool canRead() override { return false; }
    bool canWrite() override { return true; }
    bool canSeek() override { return false; }
    void close() override {}
    bool endOfStream() override { return true; }
    int read(void*, std::size_t) override { return -1; }
    // Copies at most the room left and returns the count actually taken, so a full sink returns 0.
    // For example, capacity 10 at position 8 with 5 bytes offered copies 2 and returns 2.
    int write(const void* data, std::size_t length) override {
        const std::size_t n = std::min(length, bytes_.size() - position_);
        std::memcpy(bytes_.data() + position_, data, n);
        position_ += n;
        return static_cast<int>(n);
    }
    std::uint64_t tell() override { return position_; }
    // Seeking does nothing, as canSeek reports.
    void seek(io::SeekType, int) override {}

private:
    Bytes bytes_;
    std::size_t position_ = 0;
};

// An occupancy grid: runs of 1 to 400 cells of a few cell values, as a map layer has them.
void require(bool condition, const char* what) {
    // Stops the run with status 1, so no timing is printed for a result that failed a check.
    if (!condition) {
        std::fprintf(stderr, "wrong result: %s\n", what);
        std::exit(1);
    }
}

// Runs the input through the stream into `out`, reading as the stream fills; the coded length.
std::size_t pump(encoding::EncodingStream& stream, const Bytes& input, Bytes& out) {
    // Each call starts from a reset stream. The loop offers the rest of the input, then drains
    // whatever is ready into out. Negative returns count as zero through max, and the total is
    // returned once the stream reports its end.
    stream.reset();
    std::size_t taken = 0;
    std::size_t produced = 0;
    for (;;) {
        if (taken < input.size()) {
            taken += static_cast<std::size_t>(
                std::max(0, stream.write(input.data() + taken, input.size() - taken)));
            // This holds on exactly one pass: afterwards taken equals the input size and the outer
            // test skips the write branch, so endWrite is called once.
            if (taken == input.size()) {
                stream.endWrite();
            }
        }
        produced += static_cast<std::size_t>(
            std::max(0, stream.read(out.data() + produced, out.size() - produced)));
        if (stream.endOfStream()) {
            return produced;
        }
    }
}

// Drives the coder itself over the input in pieces of `piece` bytes, straight into `out`: what a
// caller with buffers of its own does, without the encoding stream's copies.
std::size_t codeInPieces(encoding::IEncoder& coder, const Bytes& input, std::size_t piece,
                         Bytes& out) {
    // consumed advances by what the coder reports it read, which may be less than offered; the
    // next piece then starts at the first unread byte.
    std::size_t consumed = 0;
    std::size_t produced = 0;
    bool first = true;
    while (consumed < input.size()) {
        const std::size_t offered = std::min(piece, input.size() - consumed);
        const bool last = consumed + offered == input.size();
        // The first call carries Begin and later ones Body, and the call whose piece reaches the
        // end also carries End. For example, 10 bytes in pieces of 4, each fully read, give Begin,
        // Body, then Body|End on the last 2 bytes; a single piece gives Begin|End.
        const int position =
            (first ? encoding::StreamPositionBegin : encoding::StreamPositionBody) |
            (last ? encoding::StreamPositionEnd : 0);
        std::size_t read = 0;
        std::size_t written = 0;
        if (!coder.encode(input.data() + consumed, offered, out.data() + produced,
                          out.size() - produced, encoding::StreamPosition(position), read,
                          written)) {
            // On a refused call the bytes produced so far are returned, so the equality checks
            // below catch it.
            break;
        }
        first = false;
        consumed += read;
        produced += written;
    }
    return produced;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t records = argument(argc, argv, "--records=", 4096);
    const std::size_t size = argument(argc, argv, "--size=", 4u << 20);
    const std::size_t buffer = argument(argc, argv, "--buffer=", 64u << 10);
    const auto reps = static_cast<int>(argument(argc, argv, "--reps=", 21));
    const double sampleSeconds =
        static_cast<double>(argument(argc, argv, "--sample-ms=", 5)) / 1000.0;
    // Out-of-range arguments end the run with status 2 and the usage line before anything is
    // allocated.
    if (records == 0 || records > (1u << 16) || size == 0 || size > (64u << 20) || buffer < 512 ||
        reps < 1) {
        std::fprintf(stderr,
                     "usage: %s [--records=N (1..65536)] [--size=BYTES (1..64 MiB)] "
                     "[--buffer=BYTES (>= 512)] [--reps=N] [--sample-ms=MS] [--only=TEXT]\n",
                     argv[0]);
        return 2;
    }

    // Records: one topic, bodies of a timestamp and a byte vector, 1 KiB each.
    const std::size_t recordBytes = records * kRecordSize;
    // The body is an 8-byte timestamp, a 4-byte count and 1012 value bytes: 1024 in all.
    Bytes recordValues = vexa::bench::random_bytes(kRecordValueSize);
    io::MemoryWriteStream body(kRecordSize);
    diagnosis::serialization::Serializer<std::uint64_t>::write(body, 0x1234);
    diagnosis::serialization::Serializer<Bytes>::write(body, recordValues);
    require(body.size() == kRecordSize, "a record body of 1 KiB");
    // Capacity covers every body, five bytes more per record and 4096 spare, so the timed writes
    // are never cut short by the sink.
    const auto sink = boost::make_shared<SinkStream>(recordBytes + records * 5 + 4096);
    // The writer is built once, and each timed call only rewinds its sink, so the writer's own
    // state carries over from call to call.
    diagnosis::MessageWriteStream writer(sink);
    const auto writeRecords = [&] {
        sink->rewind();
        for (std::size_t i = 0; i < records; ++i) {
            writer.writeMessage("bench/records", typeid(Bytes), body,
                                diagnosis::MessageWriteFlagNone);
        }
        keep(sink->data());
    };
    // The stream the reader reads: header, description and the records.
    {
        // The reader's input is written whole into memory, then copied into the sink's buffer, and
        // the read stream below views that buffer at its length at this point.
        const auto whole = boost::make_shared<io::MemoryWriteStream>(recordBytes + 8192);
        diagnosis::MessageWriteStream wholeWriter(whole);
        for (std::size_t i = 0; i < records; ++i) {
            wholeWriter.writeMessage("bench/records", typeid(Bytes), body,
                                     diagnosis::MessageWriteFlagNone);
        }
        sink->rewind();
        sink->write(whole->buffer(), whole->size());
    }
    const auto recordStream = boost::make_shared<io::MemoryReadStream>(sink->data(), sink->size());
    diagnosis::MessageReadStream reader(recordStream);
    vexa::message::Message<Bytes> message;
    std::string topic;
    const auto readRecords = [&] {
        // Going back to the first record each call lets every call read all of them; the count
        // check then ties the timing to a full pass.
        reader.moveToFirstMessage();
        std::size_t count = 0;
        while (reader.read(message, topic)) {
            keep(message.payload().data());
            ++count;
        }
        require(count == records, "every record read");
    };
    // One untimed pass leaves the last record in message and topic for the check that follows.
    readRecords();
    require(message.payload() == recordValues && topic == "bench/records", "records read back");

    // The memcpy peer copies exactly as many bytes as the records' bodies take, from a separate
    // source, into its own target.
    const Bytes recordSource = vexa::bench::random_bytes(recordBytes);
    Bytes recordTarget(recordBytes, 1);
    const auto memcpyRecords = [&] {
        std::memcpy(recordTarget.data(), recordSource.data(), recordBytes);
        keep(recordTarget.data());
    };

    // Coders: the same bytes through the encoding stream and through the one-shot codec.
    const Bytes mapLike = vexa::bench::map_like_bytes(size);
    const Bytes random = vexa::bench::random_bytes(size);
    // Every checked and timed coder run writes into this one buffer from its start, so each check
    // compares only the prefix that run produced.
    Bytes coded(size * 4 + 64, 1);
    encoding::RleEncoder rleEncoder(encoding::kRleEscape, encoding::kRleAlternate);
    encoding::RleDecoder rleDecoder(encoding::kRleEscape, encoding::kRleAlternate);
    encoding::Base64Encoder base64Encoder;
    encoding::Base64Decoder base64Decoder;
    encoding::EncodingStream rleEncoding(rleEncoder, buffer, buffer);
    encoding::EncodingStream rleDecoding(rleDecoder, buffer, buffer);
    encoding::EncodingStream base64Encoding(base64Encoder, buffer, buffer);
    encoding::EncodingStream base64Decoding(base64Decoder, buffer, buffer);

    const auto rleStreamOf = [](const Bytes& input) {
        const encoding::RleStream stream = encoding::rle_encode(input.data(), input.size());
        return stream;
    };
    const encoding::RleStream mapStream = rleStreamOf(mapLike);
    const encoding::RleStream randomStream = rleStreamOf(random);
    // The coders' output must match the one-shot stream from its tenth byte on; the first 9 bytes
    // are left out of every comparison and out of the decoders' input.
    const Bytes mapTokens(mapStream.begin() + 9, mapStream.end());
    const Bytes randomTokens(randomStream.begin() + 9, randomStream.end());
    std::string base64Text;
    // The one-shot Base64 text is both the expected encoder output and, as bytes, the decoders'
    // input.
    vexa::system::util::encodeBase64(random.data(), base64Text, static_cast<unsigned>(size));
    const Bytes base64Bytes(base64Text.begin(), base64Text.end());

    // The streams must give the one-shot codecs' bytes before their speed means anything.
    require(pump(rleEncoding, mapLike, coded) == mapTokens.size() &&
                std::equal(mapTokens.begin(), mapTokens.end(), coded.begin()),
            "run-length stream of the map-like bytes");
    require(pump(rleEncoding, random, coded) == randomTokens.size() &&
                std::equal(randomTokens.begin(), randomTokens.end(), coded.begin()),
            "run-length stream of the random bytes");
    // The decoding stream takes the token bytes without the 9-byte prefix, and must give back the
    // original map-like bytes.
    require(pump(rleDecoding, mapTokens, coded) == size &&
                std::equal(mapLike.begin(), mapLike.end(), coded.begin()),
            "run-length decoding stream");
    require(pump(base64Encoding, random, coded) == base64Bytes.size() &&
                std::equal(base64Bytes.begin(), base64Bytes.end(), coded.begin()),
            "Base64 stream");
    require(pump(base64Decoding, base64Bytes, coded) == size &&
                std::equal(random.begin(), random.end(), coded.begin()),
            "Base64 decoding stream");

    // Pieces are the size of the stream's buffers, so the coder rows compare with the stream rows
    // at the same granularity.
    require(codeInPieces(rleEncoder, mapLike, buffer, coded) == mapTokens.size() &&
                std::equal(mapTokens.begin(), mapTokens.end(), coded.begin()),
            "run-length coder in pieces");
    require(codeInPieces(base64Encoder, random, buffer, coded) == base64Bytes.size() &&
                std::equal(base64Bytes.begin(), base64Bytes.end(), coded.begin()),
            "Base64 coder in pieces");

    // The returned closure holds references to the stream, the input and coded, all locals of
    // main, so they outlive every comparison run.
    const auto streamOf = [&coded](encoding::EncodingStream& stream, const Bytes& input) {
        return [&stream, &input, &coded] {
            pump(stream, input, coded);
            keep(coded.data());
        };
    };
    const auto piecesOf = [&coded, buffer](encoding::IEncoder& coder, const Bytes& input) {
        return [&coder, &input, &coded, buffer] {
            codeInPieces(coder, input, buffer, coded);
            keep(coded.data());
        };
    };
    Bytes decoded;
    std::string text;
    // Each row gives the kit's label, the peer's label, the bytes one call handles, then the kit
    // call and the peer call; the printed ratio is peer time over kit time.
    std::vector<Comparison> comparisons = {
        {"record write, 1 KiB", "memcpy", recordBytes, writeRecords, memcpyRecords},
        {"record read, 1 KiB", "memcpy", recordBytes, readRecords, memcpyRecords},
        {"rle encode stream, map-like", "rle_encode", size, streamOf(rleEncoding, mapLike),
         [&] { keep(rleStreamOf(mapLike).data()); }},
        {"rle encode stream, random", "rle_encode", size, streamOf(rleEncoding, random),
         [&] { keep(rleStreamOf(random).data()); }},
        {"rle decode stream, map-like", "rle_decode", size, streamOf(rleDecoding, mapTokens),
         [&] {
             // The peer decodes the whole one-shot stream, prefix included, while the kit row
             // decodes the tokens alone.
             encoding::rle_decode(mapStream.data(), mapStream.size(),
                                  encoding::kMaxRleDecodedLength, decoded);
             keep(decoded.data());
         }},
        {"rle decode stream, random", "rle_decode", size, streamOf(rleDecoding, randomTokens),
         [&] {
             encoding::rle_decode(randomStream.data(), randomStream.size(),
                                  encoding::kMaxRleDecodedLength, decoded);
             keep(decoded.data());
         }},
        {"base64 encode stream", "encodeBase64", size, streamOf(base64Encoding, random),
         [&] {
             vexa::system::util::encodeBase64(random.data(), text, static_cast<unsigned>(size));
             keep(text.data());
         }},
        {"base64 decode stream", "decodeBase64", size, streamOf(base64Decoding, base64Bytes),
         [&] {
             vexa::system::util::decodeBase64(base64Text, decoded);
             keep(decoded.data());
         }},
        {"rle encode coder, map-like", "rle_encode", size, piecesOf(rleEncoder, mapLike),
         [&] { keep(rleStreamOf(mapLike).data()); }},
        {"rle decode coder, map-like", "rle_decode", size, piecesOf(rleDecoder, mapTokens),
         [&] {
             encoding::rle_decode(mapStream.data(), mapStream.size(),
                                  encoding::kMaxRleDecodedLength, decoded);
             keep(decoded.data());
         }},
        {"base64 encode coder", "encodeBase64", size, piecesOf(base64Encoder, random),
         [&] {
             vexa::system::util::encodeBase64(random.data(), text, static_cast<unsigned>(size));
             keep(text.data());
         }},
        {"base64 decode coder", "decodeBase64", size, piecesOf(base64Decoder, base64Bytes),
         [&] {
             vexa::system::util::decodeBase64(base64Text, decoded);
             keep(decoded.data());
         }},
    };

    std::printf(
        "%zu records of %zu bytes; coder payload %zu bytes, stream buffers %zu bytes; %d "
        "interleaved repetitions, samples of at least %.0f ms\n\n",
        records, kRecordSize, size, buffer, reps, sampleSeconds * 1000.0);
    // The --only text goes to run_comparisons unchanged, with the repetition count and the minimum
    // sample time in seconds.
    vexa::bench::run_comparisons(std::move(comparisons), text_argument(argc, argv, "--only=", ""),
                                 reps, sampleSeconds);
    return 0;
}
