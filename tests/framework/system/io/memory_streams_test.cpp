/*
 * Checks the in-memory streams: the errors of exactRead and exactWrite, MemoryReadStream seeking
 * that clamps to the buffer, and its ownership flags. A MemoryReadStream frees, deletes with
 * delete[], borrows or copies the bytes it is given, according to its flag. A MemoryWriteStream
 * preallocates zeroed room but counts only the bytes written, grows when full, and refuses reads
 * and seeks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "system/io/memory_read_stream.h"
#include "system/io/memory_write_stream.h"
#include "system/serialization/buffer_stream_adaptor.h"

namespace vexa::system::io {
namespace {

using Bytes = std::vector<uint8_t>;

// Returns the message of a thrown runtime_error, or an empty string when nothing is thrown, so
// each expected message is one comparison.
template <typename F>
std::string errorOf(F&& action) {
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(ExactTransferTest, ShortOrImpossibleTransfersThrowTheirOwnMessage) {
    MemoryReadStream reader(Bytes{1, 2, 3});
    // No preallocated room. It serves the cases where a read is refused, since a write stream
    // answers reads with -1.
    MemoryWriteStream writer(0);
    uint8_t buffer[4] = {};

    // A zero length returns before the stream is asked, so these streams' -1 never shows.
    EXPECT_NO_THROW(writer.exactRead(nullptr, 0));
    EXPECT_NO_THROW(reader.exactWrite(nullptr, 0));

    // A null buffer with a non-zero length gets its own message, separate from a stream's refusal.
    EXPECT_EQ(errorOf([&] { reader.exactRead(nullptr, 1); }),
              "can not exactly read stream to NULL");
    EXPECT_EQ(errorOf([&] { writer.exactWrite(nullptr, 1); }),
              "can not exactly write NULL to stream");
    // The stream refuses here (a read on a write stream, a write on a read stream), and the exact
    // call turns that into a failure message.
    EXPECT_EQ(errorOf([&] { writer.exactRead(buffer, 1); }),
              "failed to exactly read stream to buffer");
    EXPECT_EQ(errorOf([&] { reader.exactWrite(buffer, 1); }),
              "failed to exactly write buffer to stream");
    // Only three bytes are there for four, so a short read also fails with the same message.
    EXPECT_EQ(errorOf([&] { reader.exactRead(buffer, 4); }),
              "failed to exactly read stream to buffer");
}

TEST(MemoryReadStreamTest, SeekCountsBackFromTheEndAndClampsToTheBuffer) {
    struct Step {
        SeekType origin;
        int offset;
        uint64_t position;
    };
    // On ten bytes, End counts back by the offset: End+4 is 10-4=6, End-5 would be 15 and clamps
    // to 10, End+11 would be -1 and clamps to 0. Begin 20 clamps to 10 and Current -100 to 0.
    // After the unknown origin 7, the position reads 0.
    const Step steps[] = {
        {SeekTypeEnd, 4, 6},   {SeekTypeBegin, 20, 10}, {SeekTypeCurrent, -100, 0},
        {SeekTypeBegin, 3, 3}, {SeekTypeCurrent, 2, 5}, {SeekTypeEnd, -5, 10},
        {SeekTypeEnd, 11, 0},  {SeekType(7), 1, 0},
    };
    MemoryReadStream stream(Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (const Step& step : steps) {
        stream.seek(step.origin, step.offset);
        EXPECT_EQ(stream.tell(), step.position) << step.origin << " " << step.offset;
    }

    stream.seek(SeekTypeEnd, 4);
    uint8_t buffer[8] = {};
    // From 6, only 4 of the 8 asked for remain. A further read at the end returns 0, not -1.
    EXPECT_EQ(stream.read(buffer, 8), 4);
    EXPECT_EQ(buffer[0], 6);
    EXPECT_TRUE(stream.endOfStream());
    EXPECT_EQ(stream.read(buffer, 8), 0);
}

TEST(MemoryReadStreamTest, OwnershipFlagsDecideWhoReleasesTheBytes) {
    // The sanitizer build reports a leak or a double release if a flag is not honoured.
    auto* fromMalloc = static_cast<uint8_t*>(std::malloc(4));
    std::memcpy(fromMalloc, "abcd", 4);
    { MemoryReadStream freed(fromMalloc, 4, MemoryReadStream::MemoryReadStreamFlagFree); }

    // Memory from new[] goes with the DeleteArray flag, matching the release it needs.
    auto* fromNew = new uint8_t[4]{1, 2, 3, 4};
    { MemoryReadStream deleted(fromNew, 4, MemoryReadStream::MemoryReadStreamFlagDeleteArray); }

    uint8_t callerBytes[3] = {7, 8, 9};
    {
        MemoryReadStream referenced(callerBytes, 3,
                                    MemoryReadStream::MemoryReadStreamFlagReference);
        // Reference borrows: buffer() is the caller's own array, which outlives the stream.
        EXPECT_EQ(referenced.buffer(), callerBytes);
    }

    // A vector keeps its storage whatever flag is given.
    const Bytes vector{1, 2, 3};
    { MemoryReadStream inPlace(vector, MemoryReadStream::MemoryReadStreamFlagFree); }
    EXPECT_EQ(vector, (Bytes{1, 2, 3}));

    Bytes source{5, 6};
    MemoryReadStream copied(source, MemoryReadStream::MemoryReadStreamFlagCopy);
    // Changing the source after construction does not reach the stream, showing Copy took its own
    // bytes.
    source[0] = 0;
    uint8_t first = 0;
    copied.exactRead(&first, 1);
    EXPECT_EQ(first, 5);

    // A null buffer with zero size gives an empty stream that is already at its end.
    MemoryReadStream empty(nullptr, 0);
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_TRUE(empty.endOfStream());
}

TEST(MemoryWriteStreamTest, CountsOnlyWrittenBytesOverThePreallocatedZeros) {
    // 8 zeroed bytes are preallocated. size counts only the 3 written, while asByteVector returns
    // the whole allocation.
    MemoryWriteStream stream(8);
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_EQ(stream.write(nullptr, 0), 0);
    EXPECT_EQ(stream.write("abc", 3), 3);

    EXPECT_EQ(stream.tell(), 3u);
    EXPECT_EQ(stream.size(), 3u);
    EXPECT_EQ(stream.asByteVector(), (Bytes{'a', 'b', 'c', 0, 0, 0, 0, 0}));
}

TEST(MemoryWriteStreamTest, GrowsByHalfFromAtLeast512) {
    struct Case {
        size_t initial;
        size_t written;
        size_t capacityAfter;
    };
    // Room grows by half, from at least 512: 0+1000 goes 512, 768, 1152; 0+1 goes to 512; 512+513
    // to 768; 2000+2001 to 3000.
    const Case cases[] = {{0, 1000, 1152}, {0, 1, 512}, {512, 513, 768}, {2000, 2001, 3000}};
    for (const Case& c : cases) {
        MemoryWriteStream stream(c.initial);
        const Bytes data(c.written, 0x5A);
        EXPECT_EQ(stream.write(data.data(), data.size()), static_cast<int>(c.written));
        EXPECT_EQ(stream.asByteVector().size(), c.capacityAfter) << c.initial << "+" << c.written;
        EXPECT_EQ(Bytes(stream.buffer(), stream.buffer() + stream.size()), data);
    }
}

TEST(MemoryWriteStreamTest, HandsOnlyTheWrittenBytesToOtherStreams) {
    MemoryWriteStream stream;
    stream.exactWrite("xyz", 3);
    // A write stream refuses reads with -1 and seeks with a "not supported" error.
    EXPECT_EQ(stream.read(nullptr, 1), -1);
    EXPECT_EQ(errorOf([&] { stream.seek(SeekTypeBegin, 0); }), "not supported");

    Bytes target{1};
    serialization::BufferStreamAdaptor adaptor(&target);
    // writeTo appends only the three written bytes after the target's existing byte.
    stream.writeTo(adaptor);
    EXPECT_EQ(target, (Bytes{1, 'x', 'y', 'z'}));
}

}  // namespace
}  // namespace vexa::system::io
