/*
 * Tests the diagnosis message writer and reader against fixed byte sequences. The writer must emit
 * a header once, describe each topic before its first record, and refuse topics past the last id.
 * The reader must read, type-check, skip and rewind records on both seekable and forward-only
 * sources. Helpers build record bodies (a u64 timestamp, then the payload through the serializer),
 * concatenate byte pieces, copy out what a memory stream holds, and put bytes behind either a
 * MemoryReadStream or the forward-only stream defined here. Resume data is checked through its
 * JSON form, and corrupt headers, descriptions and lengths must end the reading.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "message/message.h"
#include "support/json_values.h"
#include "system/diagnosis/message_read_stream.h"
#include "system/diagnosis/message_write_stream.h"
#include "system/diagnosis/serializer.h"
#include "system/io/memory_read_stream.h"
#include "system/io/memory_write_stream.h"

namespace vexa::system::diagnosis::message_stream_test {

using Bytes = std::vector<uint8_t>;

// Empty type whose only use is the TypeNames test, where a type with no short name must map to its
// fully qualified name.
struct Probe {};

// Expected start of every stream a new writer produces; HeaderAndDescriptionsDecideWhatIsRead
// alters index 0 to break the signature and index 4 to make it version 2.
const Bytes kHeader = {0x53, 0x54, 0x4D, 0x53, 0x01, 0x00, 0x00, 0x00};
// The description of stream 1, "test/integer" of u32.
const Bytes kFirstDescription = {0x18, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0C, 0x00, 0x00, 0x00,
                                 't',  'e',  's',  't',  '/',  'i',  'n',  't',  'e',  'g',
                                 'e',  'r',  0x03, 0x00, 0x00, 0x00, 'u',  '3',  '2'};
// Record on stream 1 for timestamp 0x1234 and value 0x04050607; writing those inputs in the writer
// tests yields exactly these bytes.
const Bytes kFirstRecord = {0x0C, 0x00, 0x00, 0x00, 0x01, 0x34, 0x12, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x07, 0x06, 0x05, 0x04};
// Record on stream 1 for timestamp 0x89AB and value 0x0C0D0E0F, as expectRecord confirms in
// ReadsSkipsAndRewindsOnAnyStream.
const Bytes kSecondRecord = {0x0C, 0x00, 0x00, 0x00, 0x01, 0xAB, 0x89, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x0F, 0x0E, 0x0D, 0x0C};
// Description of stream 2, test/integer2, immediately followed by its first record (timestamp
// 0x89AB, value 0x0C0D0E0F); the first write to that topic in
// DescribesEachTopicOnceBeforeItsFirstRecord produces exactly these bytes.
const Bytes kOtherTopic = {0x19, 0x00, 0x00, 0x00, 0x00, 0x02, 0x0D, 0x00, 0x00, 0x00, 't',  'e',
                           's',  't',  '/',  'i',  'n',  't',  'e',  'g',  'e',  'r',  '2',  0x03,
                           0x00, 0x00, 0x00, 'u',  '3',  '2',  0x0C, 0x00, 0x00, 0x00, 0x02, 0xAB,
                           0x89, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x0E, 0x0D, 0x0C};

// Concatenates the pieces in the given order; an empty list gives an empty vector.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Copies what the stream holds so far into a vector, so it can be compared by value with the byte
// constants.
Bytes written(const io::MemoryWriteStream& stream) {
    return Bytes(stream.buffer(), stream.buffer() + stream.size());
}

// Builds a body as the writer expects it, timestamp first and then the value, and passes T's
// typeid so the writer can name the type in a new description; returns writeMessage's result.
template <typename T>
bool writeValue(IMessageWriteStream& writer, const std::string& topic, uint64_t timestamp,
                const T& value, MessageWriteFlags flags = MessageWriteFlagNone) {
    io::MemoryWriteStream body;
    serialization::Serializer<uint64_t>::write(body, timestamp);
    serialization::Serializer<T>::write(body, value);
    return writer.writeMessage(topic, typeid(T), body, flags);
}

// A stream over bytes that can only be read forward.
class ForwardOnlyStream : public io::IStream {
public:
    // Takes the bytes by value and moves them in, so this stream owns its own copy.
    explicit ForwardOnlyStream(Bytes bytes) : bytes_(std::move(bytes)) {}

    bool isOpen() override { return true; }
    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    // Reporting no seek is what the forward-only test runs rely on; tell and seek throw, so any
    // use of them by the reader would surface as a failure.
    bool canSeek() override { return false; }
    void close() override {}
    bool endOfStream() override { return position_ >= bytes_.size(); }
    int read(void* buffer, size_t length) override {
        // Clamps to the bytes left, and position_ never passes the size, so the subtraction cannot
        // wrap. Example: 10 bytes, position 8, length 5 gives n = 2.
        const size_t n = std::min(length, bytes_.size() - position_);
        if (n > 0) {
            std::memcpy(buffer, bytes_.data() + position_, n);
            position_ += n;
        }
        // Returns 0 at the end rather than -1; only write reports -1.
        return static_cast<int>(n);
    }
    int write(const void*, size_t) override { return -1; }
    uint64_t tell() override { throw std::runtime_error("Stream can not seek"); }
    void seek(io::SeekType, int) override { throw std::runtime_error("Stream can not seek"); }

private:
    Bytes bytes_;
    size_t position_ = 0;
};

// Puts the same bytes behind a seekable memory stream or behind the forward-only stream, so each
// reader test can cover both paths.
boost::shared_ptr<io::IStream> streamOver(const Bytes& bytes, bool seekable) {
    if (seekable) {
        return boost::make_shared<io::MemoryReadStream>(bytes.data(), bytes.size());
    }
    return boost::make_shared<ForwardOnlyStream>(bytes);
}

// Reads the pending record as T and checks topic, time and value.
template <typename T>
void expectRecord(MessageReadStream& reader, const std::string& topic, uint64_t timestamp,
                  const T& value) {
    // ASSERT here returns only from this helper, not from the calling test, so the caller's later
    // checks still run.
    ASSERT_TRUE(reader.hasNextMessage());
    // Topic, type and timestamp are checked before read, because read consumes the record while
    // these queries leave it pending.
    EXPECT_TRUE(reader.isNextMessage<T>(topic));
    EXPECT_EQ(reader.nextMessageTimestamp(), timestamp);
    message::Message<T> message;
    std::string readTopic;
    ASSERT_TRUE(reader.read(message, readTopic));
    EXPECT_EQ(readTopic, topic);
    EXPECT_EQ(message.timestamp(), timestamp);
    EXPECT_EQ(message.payload(), value);
}

// The header is written at construction. The first record on a topic is preceded by its
// description, a new topic gets the next id with its own description, and a repeated topic writes
// only its record.
TEST(MessageWriteStreamTest, DescribesEachTopicOnceBeforeItsFirstRecord) {
    const auto target = boost::make_shared<io::MemoryWriteStream>();
    MessageWriteStream writer(target);
    EXPECT_EQ(written(*target), kHeader);
    io::MemoryWriteStream body;
    // The body is built by hand with flags 0 to show it gives the same bytes that writeValue
    // builds with the default flag.
    serialization::Serializer<uint64_t>::write(body, 0x1234);
    serialization::Serializer<uint32_t>::write(body, 0x04050607);
    EXPECT_TRUE(writer.writeMessage("test/integer", typeid(uint32_t), body, 0));
    EXPECT_EQ(written(*target), join({kHeader, kFirstDescription, kFirstRecord}));
    EXPECT_TRUE(writeValue<uint32_t>(writer, "test/integer2", 0x89AB, 0x0C0D0E0F));
    EXPECT_TRUE(writeValue<uint32_t>(writer, "test/integer", 0x1234, 0x04050607));
    EXPECT_EQ(written(*target),
              join({kHeader, kFirstDescription, kFirstRecord, kOtherTopic, kFirstRecord}));
}

// With two targets, the header and descriptions go to metadata and plain records go to messages,
// while a record flagged MessageWriteFlagMetadata lands in metadata instead.
TEST(MessageWriteStreamTest, TwoStreamsSplitDescriptionsFromRecords) {
    const auto metadata = boost::make_shared<io::MemoryWriteStream>();
    const auto messages = boost::make_shared<io::MemoryWriteStream>();
    MessageWriteStream writer(metadata, messages);
    EXPECT_TRUE(writeValue<uint32_t>(writer, "test/integer", 0x1234, 0x04050607));
    EXPECT_TRUE(
        writeValue<uint32_t>(writer, "test/integer", 0x89AB, 0x0C0D0E0F, MessageWriteFlagMetadata));
    EXPECT_EQ(written(*metadata), join({kHeader, kFirstDescription, kSecondRecord}));
    EXPECT_EQ(written(*messages), kFirstRecord);
}

TEST(MessageWriteStreamTest, ResumeDataCarriesTheIdTable) {
    const auto target = boost::make_shared<io::MemoryWriteStream>();
    MessageWriteStream writer(target);
    MessageWriteStream::resume_data_t table;
    Json::Value json;
    // A default table already serializes as next id 1 with an empty map.
    table.toJson(json);
    EXPECT_EQ(vexa::test::compact(json), R"({"nextStreamId":1,"typeStreamMap":{}})");

    writeValue<uint32_t>(writer, "test/integer", 0x1234, 0x04050607);
    writeValue<uint32_t>(writer, "test/integer2", 0x89AB, 0x0C0D0E0F);
    // After two topics the table maps each topic to its id, and the next id is 3.
    writer.getResumeData(table);
    json = Json::Value();
    table.toJson(json);
    EXPECT_EQ(vexa::test::compact(json),
              R"({"nextStreamId":3,"typeStreamMap":{"test/integer":1,"test/integer2":2}})");

    MessageWriteStream::resume_data_t restored;
    restored.fromJson(json);
    EXPECT_TRUE(restored.checkValid());
    const auto continued = boost::make_shared<io::MemoryWriteStream>();
    // A writer built from a restored table writes no header and treats known topics as already
    // described, so its first write is a bare record.
    MessageWriteStream resumed(restored, continued);
    EXPECT_TRUE(writeValue<uint32_t>(resumed, "test/integer", 0x1234, 0x04050607));
    EXPECT_EQ(written(*continued), kFirstRecord) << "no header, no second description";

    // Each row pairs JSON for fromJson with whether checkValid accepts it: null passes, while the
    // rejected rows show a missing id 2 under next id 3, an id of 0, an id equal to nextStreamId,
    // a duplicate id, an empty topic, an id of 258, and an absent nextStreamId.
    const struct {
        const char* json;
        bool valid;
    } tables[] = {
        {"null", true},
        {R"({"nextStreamId": 3, "typeStreamMap": {"a": 1}})", false},
        {R"({"nextStreamId": 3, "typeStreamMap": {"a": 1, "b": 0}})", false},
        {R"({"nextStreamId": 3, "typeStreamMap": {"a": 1, "b": 3}})", false},
        {R"({"nextStreamId": 3, "typeStreamMap": {"a": 1, "b": 1}})", false},
        {R"({"nextStreamId": 3, "typeStreamMap": {"a": 1, "": 2}})", false},
        {R"({"nextStreamId": 3, "typeStreamMap": {"a": 1, "b": 258}})", false},
        {R"({"typeStreamMap": {}})", false},
    };
    for (const auto& row : tables) {
        MessageWriteStream::resume_data_t parsed;
        parsed.fromJson(vexa::test::parse_json(row.json));
        EXPECT_EQ(parsed.checkValid(), row.valid) << row.json;
    }
}

// 255 topics take ids 1 to 255. The 256th is refused and writes nothing, yet an already known
// topic still writes, the table stays valid, and a reader sees every accepted record in order.
TEST(MessageWriteStreamTest, RefusesATopicBeyondTheLastIdAndKeepsTheStreamReadable) {
    const auto target = boost::make_shared<io::MemoryWriteStream>();
    MessageWriteStream writer(target);
    for (uint32_t i = 1; i <= 255; ++i) {
        ASSERT_TRUE(writeValue<uint32_t>(writer, "topic" + std::to_string(i), i, i));
    }
    const size_t before = target->size();
    EXPECT_FALSE(writeValue<uint32_t>(writer, "topic256", 256, 256));
    EXPECT_EQ(target->size(), before) << "nothing of the refused topic is written";
    EXPECT_TRUE(writeValue<uint32_t>(writer, "topic7", 1000, 7));
    MessageWriteStream::resume_data_t table;
    writer.getResumeData(table);
    EXPECT_TRUE(table.checkValid());

    MessageReadStream reader(streamOver(written(*target), true));
    for (uint32_t i = 1; i <= 255; ++i) {
        expectRecord<uint32_t>(reader, "topic" + std::to_string(i), i, i);
    }
    expectRecord<uint32_t>(reader, "topic7", 1000, 7);
    EXPECT_FALSE(reader.hasNextMessage());
}

TEST(MessageWriteStreamTest, TypeNames) {
    EXPECT_EQ(detail::getTypeName(typeid(uint8_t)), "u8");
    EXPECT_EQ(detail::getTypeName(typeid(uint32_t)), "u32");
    EXPECT_EQ(detail::getTypeName(typeid(uint64_t)), "u64");
    EXPECT_EQ(detail::getTypeName(typeid(signed char)), "s8");
    EXPECT_EQ(detail::getTypeName(typeid(int64_t)), "s64");
    EXPECT_EQ(detail::getTypeName(typeid(std::string)), "string");
    EXPECT_EQ(detail::getTypeName(typeid(unsigned long long)), "unsignedlonglong");
    EXPECT_EQ(detail::getTypeName(typeid(Probe)),
              "vexa::system::diagnosis::message_stream_test::Probe");
}

// Each check runs on both sources: a typed read of the wrong type leaves the record pending, skip
// drops it, an exhausted reader reports an empty topic, and only the seekable source can rewind.
TEST(MessageReadStreamTest, ReadsSkipsAndRewindsOnAnyStream) {
    const Bytes stream = join({kHeader, kFirstDescription, kFirstRecord, kSecondRecord});
    for (const bool seekable : {true, false}) {
        SCOPED_TRACE(seekable ? "seekable" : "forward only");
        MessageReadStream reader(streamOver(stream, seekable));
        EXPECT_EQ(reader.nextMessageTopic(), "test/integer");
        EXPECT_EQ(reader.nextMessageType(), "u32");
        EXPECT_TRUE(reader.isNextMessageOfType(typeid(uint32_t)));
        EXPECT_FALSE(reader.isNextMessage<uint32_t>("test/other"));
        EXPECT_FALSE(reader.isNextMessage<int32_t>("test/integer"));
        message::Message<int32_t> wrongType;
        std::string topic;
        EXPECT_FALSE(reader.read(wrongType, topic)) << "a record of another type stays pending";
        reader.skip();
        expectRecord<uint32_t>(reader, "test/integer", 0x89AB, 0x0C0D0E0F);
        EXPECT_FALSE(reader.hasNextMessage());
        EXPECT_EQ(reader.nextMessageTopic(), "");
        if (seekable) {
            reader.moveToFirstMessage();
            expectRecord<uint32_t>(reader, "test/integer", 0x1234, 0x04050607);
        } else {
            // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees the
            // runtime_error.
            EXPECT_THROW(
                {
                    try {
                        reader.moveToFirstMessage();
                    } catch (const std::runtime_error& error) {
                        EXPECT_STREQ(error.what(), "stream_not_seekable");
                        throw;
                    }
                },
                std::runtime_error);
        }
    }
}

// A 1500-byte string record must be skipped whole on both sources, so the next read lands on the
// record after it.
TEST(MessageReadStreamTest, SkipsLongRecordsInChunks) {
    const auto target = boost::make_shared<io::MemoryWriteStream>();
    MessageWriteStream writer(target);
    writeValue<std::string>(writer, "text", 1, std::string(1500, 'x'));
    writeValue<std::string>(writer, "text", 2, "after");
    for (const bool seekable : {true, false}) {
        MessageReadStream reader(streamOver(written(*target), seekable));
        reader.skip();
        expectRecord<std::string>(reader, "text", 2, "after");
    }
}

TEST(MessageReadStreamTest, HeaderAndDescriptionsDecideWhatIsRead) {
    Bytes wrongSignature = join({kHeader, kFirstDescription, kFirstRecord});
    wrongSignature[0] = 'X';
    Bytes version2 = join({kHeader, kFirstDescription, kFirstRecord});
    version2[4] = 2;
    Bytes undescribed = join({kHeader, kFirstDescription, kFirstRecord, kSecondRecord});
    // Changes one byte inside the second record so that, as the case name says, it belongs to no
    // described stream, and only the first record is counted.
    undescribed[kHeader.size() + kFirstDescription.size() + kFirstRecord.size() + 4] = 9;
    const struct {
        const char* name;
        Bytes stream;
        int records;
    } cases[] = {
        {"empty", {}, 0},
        {"a header only", kHeader, 0},
        {"a wrong signature", wrongSignature, 0},
        {"version 2", version2, 0},
        {"a record of an undescribed stream ends the reading", undescribed, 1},
    };
    for (const auto& c : cases) {
        MessageReadStream reader(streamOver(c.stream, true));
        int records = 0;
        for (; reader.hasNextMessage(); ++records) {
            reader.skip();
        }
        EXPECT_EQ(records, c.records) << c.name;
        // Rewinding must give back the first record again, or still nothing where nothing was
        // readable.
        reader.moveToFirstMessage();
        EXPECT_EQ(reader.hasNextMessage(), c.records > 0) << c.name;
    }

    // Another writer's type names may hold blanks.
    const std::string typeName = "uns long  long";
    // Hand-built description of topic t whose type name holds blanks, followed by one record with
    // a zero-filled body; the reader must report the name with the blanks removed.
    Bytes spaced = {0x18, 0x00, 0x00, 0x00, 0x00, 0x01,
                    0x01, 0x00, 0x00, 0x00, 't',  static_cast<uint8_t>(typeName.size()),
                    0x00, 0x00, 0x00};
    spaced.insert(spaced.end(), typeName.begin(), typeName.end());
    spaced.insert(spaced.end(), {0x10, 0x00, 0x00, 0x00, 0x01});
    spaced.insert(spaced.end(), 16, 0x00);
    MessageReadStream reader(streamOver(join({kHeader, spaced}), true));
    EXPECT_EQ(reader.nextMessageType(), "unslonglong");
}

TEST(MessageReadStreamTest, ACorruptLengthEndsTheReading) {
    const auto target = boost::make_shared<io::MemoryWriteStream>();
    MessageWriteStream writer(target);
    writeValue<uint32_t>(writer, "test/integer", 0x1234, 0x04050607);
    writeValue<uint32_t>(writer, "test/integer", 0x89AB, 0x0C0D0E0F);
    const Bytes good = written(*target);
    // The second record is the last bytes written, so it starts kSecondRecord.size() bytes from
    // the end; the description directly follows the header.
    const size_t secondAt = good.size() - kSecondRecord.size();
    const size_t descriptionAt = kHeader.size();

    // Copies length's bytes, in host order, over the 4 bytes at the given offset, the length field
    // that each case name refers to.
    const auto withLength = [&](size_t at, uint32_t length) {
        Bytes bytes = good;
        std::memcpy(&bytes[at], &length, 4);
        return bytes;
    };
    const struct {
        const char* name;
        Bytes stream;
        int records;  // that were pending: a length beyond the end shows only at the body
    } cases[] = {
        {"a record shorter than its timestamp", withLength(secondAt, 3), 1},
        {"a record beyond the bytes left", withLength(secondAt, 0xFFFFFFF0u), 2},
        {"a record one byte beyond the end", withLength(secondAt, 13), 2},
        {"a description shorter than its fields", withLength(descriptionAt, 8), 0},
        {"a description beyond the bytes left", withLength(descriptionAt, 0xFFFFFFF0u), 0},
        {"a description shorter than its texts", withLength(descriptionAt, 20), 0},
    };
    for (const auto& c : cases) {
        for (const bool seekable : {true, false}) {
            // Read each record, and skip each record: both must end at the corrupt one.
            for (const bool skipping : {false, true}) {
                MessageReadStream reader(streamOver(c.stream, seekable));
                int records = 0;
                // The cap of 5 bounds the loop in case a corrupt stream keeps reporting pending
                // records.
                while (reader.hasNextMessage() && records < 5) {
                    ++records;
                    if (skipping) {
                        reader.skip();
                        continue;
                    }
                    message::Message<uint32_t> message;
                    std::string topic;
                    if (!reader.read(message, topic)) {
                        break;
                    }
                }
                EXPECT_EQ(records, c.records)
                    << c.name << (seekable ? ", seekable" : "") << (skipping ? ", skipping" : "");
                // Once the corrupt record is reached, the reader must stay exhausted, whether that
                // record was read or skipped.
                EXPECT_FALSE(reader.hasNextMessage()) << c.name;
            }
        }
    }
}

}  // namespace vexa::system::diagnosis::message_stream_test
