// Record streams kept in files: on a disk that fills, in segmented loop files whose last record
// was cut, and in loop files that rotate.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "message/message.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "system/diagnosis/message_read_stream.h"
#include "system/diagnosis/message_write_stream.h"
#include "system/diagnosis/serializer.h"
#include "system/io/file_stream.h"
#include "system/io/memory_write_stream.h"
#include "system/io/segmented_loop_files_read_stream.h"
#include "system/io/segmented_loop_files_write_stream.h"

namespace vexa::system::diagnosis::message_stream_files_test {

using Options = io::SegmentedLoopFilesStreamBase::Options;

bool writeRecord(MessageWriteStream& writer, const std::string& topic, uint64_t timestamp,
                 const std::string& value) {
    io::MemoryWriteStream body;
    serialization::Serializer<uint64_t>::write(body, timestamp);
    serialization::Serializer<std::string>::write(body, value);
    return writer.writeMessage(topic, typeid(std::string), body, MessageWriteFlagNone);
}

// The timestamps of the records a reader gives, in order, read as strings.
std::vector<uint64_t> timestampsRead(MessageReadStream& reader) {
    std::vector<uint64_t> timestamps;
    message::Message<std::string> message;
    std::string topic;
    while (reader.hasNextMessage() && reader.read(message, topic)) {
        timestamps.push_back(message.timestamp());
    }
    return timestamps;
}

// The only series in the folder, opened.
boost::shared_ptr<io::SegmentedLoopFilesReadStream> openOnlySeries(const Options& options) {
    auto stream = boost::make_shared<io::SegmentedLoopFilesReadStream>(options);
    const auto list = stream->getFileList();
    if (list.size() != 1 || !stream->open(list[0]->dateStr, list[0]->timeStr)) {
        ADD_FAILURE() << "no single series to open";
    }
    return stream;
}

// Records within the C library's buffer are refused when it goes out, a record beyond it at once;
// after a refusal no record is reported written.
TEST(MessageStreamFilesTest, ARecordStreamOnAFullDiskReportsTheLoss) {
    const auto small = boost::make_shared<io::FileStream>();
    ASSERT_TRUE(small->open("/dev/full", io::OpenFileModeWrite));
    MessageWriteStream smallWriter(small);
    EXPECT_TRUE(writeRecord(smallWriter, "small", 1, "x"));
    EXPECT_FALSE(small->flush());
    EXPECT_FALSE(writeRecord(smallWriter, "small", 2, "x"));

    const auto large = boost::make_shared<io::FileStream>();
    ASSERT_TRUE(large->open("/dev/full", io::OpenFileModeWrite));
    MessageWriteStream largeWriter(large);
    EXPECT_FALSE(writeRecord(largeWriter, "large", 1, std::string(100000, 'y')));
    EXPECT_FALSE(writeRecord(largeWriter, "large", 2, "y"));
    EXPECT_FALSE(large->closeChecked());
}

// Each record flushed as it is written, until the disk is full: every record reported written
// is read back, and none after the first refusal is reported written.
TEST(MessageStreamFilesTest, EveryRecordReportedWrittenInLoopFilesIsReadBack) {
    const vexa::test::TempDir dir("record_loop_files");
    const Options options{true, dir.path(), "records", 1u << 30, 100, 1 << 20};
    auto loopFiles = boost::make_shared<io::SegmentedLoopFilesWriteStream>(options);
    ASSERT_TRUE(loopFiles->open());
    std::vector<uint64_t> reported;
    {
        MessageWriteStream writer(loopFiles);
        const vexa::test::FileSizeLimit fullDisk(5000);
        for (uint64_t timestamp = 1; timestamp <= 1000; ++timestamp) {
            if (writeRecord(writer, "text", timestamp, std::string(timestamp % 50, 't')) &&
                loopFiles->flush()) {
                reported.push_back(timestamp);
            }
            loopFiles->markSplit();
        }
    }
    EXPECT_FALSE(loopFiles->isOpen());
    ASSERT_FALSE(reported.empty());
    EXPECT_LT(reported.size(), 1000u);
    EXPECT_EQ(reported.back(), reported.size()) << "nothing is reported after the first loss";

    MessageReadStream reader(openOnlySeries(options));
    EXPECT_EQ(timestampsRead(reader), reported);
}

}  // namespace vexa::system::diagnosis::message_stream_files_test
