// The record-stream reader over the 71-byte stream that the writer cases produce: descriptions
// taken in silently, records in order, asking without consuming, skipping and rewinding.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "message/message.h"
#include "system/diagnosis/message_read_stream.h"
#include "system/diagnosis/serializer.h"
#include "system/io/memory_read_stream.h"

namespace vexa::system::diagnosis::test::read_stream_cases {
namespace {

using io::MemoryReadStream;

// Header, the description of stream 1 ("test/integer", "u32"), then two records on it:
// (0x1234, 0x04050607) and (0x89AB, 0x0C0D0E0F).
#define VEXA_RECORD_STREAM_BYTES                                                                  \
    0x53, 0x54, 0x4D, 0x53, 0x01, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0C,     \
        0x00, 0x00, 0x00, 0x74, 0x65, 0x73, 0x74, 0x2F, 0x69, 0x6E, 0x74, 0x65, 0x67, 0x65, 0x72, \
        0x03, 0x00, 0x00, 0x00, 0x75, 0x33, 0x32, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x34, 0x12, 0x00, \
        0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x06, 0x05, 0x04, 0x0C, 0x00, 0x00, 0x00, 0x01, 0xAB, \
        0x89, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x0E, 0x0D, 0x0C

}  // namespace

// A stream of no bytes has no header and no records. A reader built on it must still report no
// next message.
TEST(MessageReadStream, empty_file) {
    boost::shared_ptr<MemoryReadStream> stream = boost::make_shared<MemoryReadStream>(nullptr, 0);
    MessageReadStream mrs(stream);
    ASSERT_FALSE(mrs.hasNextMessage());
}

// The description of stream 1 is taken in without being returned: the first read already yields
// the first record, with its topic filled in from that description.
TEST(MessageReadStream, simple_stream) {
    static const std::uint8_t rawBinary[] = {VEXA_RECORD_STREAM_BYTES};
    // Ties the macro to the 71 bytes the writer cases produce, so an edit to it fails at compile
    // time.
    static_assert(sizeof(rawBinary) == 71, "the record stream of the writer cases");
    boost::shared_ptr<MemoryReadStream> stream =
        boost::make_shared<MemoryReadStream>(rawBinary, sizeof(rawBinary));
    MessageReadStream mrs(stream);
    // msg and topic are reused. Each read overwrites both, as the second record's values show.
    message::Message<std::uint32_t> msg;
    std::string topic;

    ASSERT_TRUE(mrs.hasNextMessage());
    // isNextMessage only looks at the type and topic of the next record; the read that follows
    // still gets the first record.
    ASSERT_TRUE(mrs.isNextMessage<std::uint32_t>("test/integer"));
    ASSERT_TRUE(mrs.read<std::uint32_t>(msg, topic));
    ASSERT_EQ(0x1234u, msg.timestamp());
    ASSERT_EQ(0x04050607u, msg.payload());
    ASSERT_EQ("test/integer", topic);

    // After the first record, the second is still pending.
    ASSERT_TRUE(mrs.hasNextMessage());
    ASSERT_TRUE(mrs.isNextMessage<std::uint32_t>("test/integer"));
    ASSERT_TRUE(mrs.read<std::uint32_t>(msg, topic));
    ASSERT_EQ(0x89abu, msg.timestamp());
    ASSERT_EQ(0x0c0d0e0fu, msg.payload());
    ASSERT_EQ("test/integer", topic);
}

// skip drops the next record without handing it out, so the only read in this case gets the second
// record.
TEST(MessageReadStream, skip_message) {
    static const std::uint8_t rawBinary[] = {VEXA_RECORD_STREAM_BYTES};
    boost::shared_ptr<MemoryReadStream> stream =
        boost::make_shared<MemoryReadStream>(rawBinary, sizeof(rawBinary));
    MessageReadStream mrs(stream);
    message::Message<std::uint32_t> msg;
    std::string topic;

    ASSERT_TRUE(mrs.hasNextMessage());
    ASSERT_TRUE(mrs.isNextMessage<std::uint32_t>("test/integer"));
    mrs.skip();

    ASSERT_TRUE(mrs.hasNextMessage());
    ASSERT_TRUE(mrs.isNextMessage<std::uint32_t>("test/integer"));
    ASSERT_TRUE(mrs.read<std::uint32_t>(msg, topic));
    ASSERT_EQ(0x89abu, msg.timestamp());
    ASSERT_EQ(0x0c0d0e0fu, msg.payload());
    ASSERT_EQ("test/integer", topic);
}

// Both records are read, then the reader goes back with moveToFirstMessage and the case checks
// where it stands.
TEST(MessageReadStream, rewind) {
    static const std::uint8_t rawBinary[] = {VEXA_RECORD_STREAM_BYTES};
    boost::shared_ptr<MemoryReadStream> stream =
        boost::make_shared<MemoryReadStream>(rawBinary, sizeof(rawBinary));
    MessageReadStream mrs(stream);
    message::Message<std::uint32_t> msg;
    std::string topic;

    ASSERT_TRUE(mrs.hasNextMessage());
    ASSERT_TRUE(mrs.isNextMessage<std::uint32_t>("test/integer"));
    ASSERT_TRUE(mrs.read<std::uint32_t>(msg, topic));
    ASSERT_EQ(0x1234u, msg.timestamp());
    ASSERT_EQ(0x04050607u, msg.payload());
    ASSERT_EQ("test/integer", topic);

    ASSERT_TRUE(mrs.hasNextMessage());
    ASSERT_TRUE(mrs.isNextMessage<std::uint32_t>("test/integer"));
    ASSERT_TRUE(mrs.read<std::uint32_t>(msg, topic));
    ASSERT_EQ(0x89abu, msg.timestamp());
    ASSERT_EQ(0x0c0d0e0fu, msg.payload());
    ASSERT_EQ("test/integer", topic);

    // Back to the first record; the description on the way does not surface.
    mrs.moveToFirstMessage();
    // After the rewind there is a next record again, although both had been consumed.
    ASSERT_TRUE(mrs.hasNextMessage());
    ASSERT_TRUE(mrs.isNextMessage<std::uint32_t>("test/integer"));
    // Skipping one record and then reading the second shows that the rewind landed on the first
    // record, not on the second one or on the description.
    mrs.skip();

    ASSERT_TRUE(mrs.hasNextMessage());
    ASSERT_TRUE(mrs.isNextMessage<std::uint32_t>("test/integer"));
    ASSERT_TRUE(mrs.read<std::uint32_t>(msg, topic));
    ASSERT_EQ(0x89abu, msg.timestamp());
    ASSERT_EQ(0x0c0d0e0fu, msg.payload());
    ASSERT_EQ("test/integer", topic);
}

#undef VEXA_RECORD_STREAM_BYTES

}  // namespace vexa::system::diagnosis::test::read_stream_cases
