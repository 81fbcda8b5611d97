// Record streams kept in files: on a disk that fills, in segmented loop files whose last record
// was cut, and in loop files that rotate.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "message/message.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/peak_memory.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "system/diagnosis/message_read_stream.h"
#include "system/diagnosis/message_write_stream.h"
#include "system/diagnosis/serializer.h"
#include "system/io/file_faults.h"
#include "system/io/file_stream.h"
#include "system/io/memory_read_stream.h"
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

// What a reader did with a stream: the records it gave, what it logged, what escaped it.
struct ReadingOutcome {
    std::vector<std::string> steps;
    std::vector<std::string> logged;

    bool operator==(const ReadingOutcome& other) const {
        return steps == other.steps && logged == other.logged;
    }
};

std::ostream& operator<<(std::ostream& out, const ReadingOutcome& outcome) {
    for (const std::string& step : outcome.steps) {
        out << step << "; ";
    }
    for (const std::string& line : outcome.logged) {
        out << "logged " << line << "; ";
    }
    return out;
}

// Reads the first record, skips the rest, rewinds, then reads every record as a value shorter
// than its body.
ReadingOutcome readEveryWay(const boost::shared_ptr<io::IStream>& stream) {
    vexa::test::LogCapture capture({"vexa.system.diagnosis.MessageReadStream"});
    ReadingOutcome outcome;
    const auto step = [&](const std::string& name, auto action) {
        try {
            outcome.steps.push_back(name + " " + action());
        } catch (const std::exception& error) {
            outcome.steps.push_back(name + " threw " + error.what());
        }
    };
    MessageReadStream reader(stream);
    message::Message<uint32_t> message;
    std::string topic;
    step("read", [&] {
        return reader.read(message, topic) ? std::to_string(message.timestamp()) : "false";
    });
    step("skip", [&] {
        int skipped = 0;
        for (; reader.hasNextMessage() && skipped < 10; ++skipped) {
            reader.skip();
        }
        return std::to_string(skipped);
    });
    step("rewind", [&] {
        reader.moveToFirstMessage();
        return std::to_string(reader.hasNextMessage());
    });
    step("read all", [&] {
        std::string read;
        while (reader.hasNextMessage() && reader.read(message, topic)) {
            read += std::to_string(message.timestamp()) + ",";
        }
        return read;
    });
    outcome.logged = capture.messages();
    return outcome;
}

// A recording cut short at every place its last record can be: the reader in loop files ends
// as it does over the same bytes in memory, with the same warning, and throws nothing.
TEST(MessageStreamFilesTest, ACutRecordEndsTheReadingInLoopFilesAsInMemory) {
    io::MemoryWriteStream recording;
    size_t firstRecordEnd = 0;
    {
        MessageWriteStream writer(boost::shared_ptr<io::IStream>(&recording, [](io::IStream*) {}));
        for (uint64_t timestamp = 1; timestamp <= 3; ++timestamp) {
            // A u32 value and bytes after it that its reader passes over.
            io::MemoryWriteStream body;
            serialization::Serializer<uint64_t>::write(body, timestamp);
            serialization::Serializer<uint32_t>::write(body, 7);
            body.write(std::string(20, 'p').data(), 20);
            writer.writeMessage("value", typeid(uint32_t), body, MessageWriteFlagNone);
            if (firstRecordEnd == 0) {
                firstRecordEnd = recording.size();
            }
        }
    }
    const std::string whole(reinterpret_cast<const char*>(recording.buffer()), recording.size());
    const size_t lastRecord = whole.size() - 37;
    const struct {
        const char* name;
        size_t length;
    } cuts[] = {
        {"whole", whole.size()},
        {"inside the last record's length", lastRecord + 2},
        {"inside its timestamp", lastRecord + 9},
        {"inside its value", lastRecord + 15},
        {"after its value", lastRecord + 25},
        {"inside the stream's header", 5},
    };
    const vexa::test::TempDir dir("cut_record_loop_files");
    const Options options{false, dir.path(), "records", 0, 0, 0};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const std::string bytes = whole.substr(0, cut.length);
        const ReadingOutcome inMemory =
            readEveryWay(boost::make_shared<io::MemoryReadStream>(bytes.data(), bytes.size()));

        dir.clear();
        const size_t split = std::min(firstRecordEnd, bytes.size());
        vexa::test::write_file(dir.path("20240101_000000.records.part.1"), bytes.substr(0, split));
        vexa::test::write_file(dir.path("20240101_000000.records.part.2"), bytes.substr(split));
        const ReadingOutcome inLoopFiles = readEveryWay(openOnlySeries(options));
        EXPECT_EQ(inLoopFiles, inMemory);
    }
}

// A loop recording whose oldest parts are deleted, with a topic first written after the first
// part was closed: what is left reads from its first part on, up to the last record.
TEST(MessageStreamFilesTest, ALoopRecordingStaysReadableAfterItsOldestPartsAreDeleted) {
    for (const int32_t maxFileCount : {1, 2, 4}) {
        SCOPED_TRACE(maxFileCount);
        const vexa::test::TempDir dir("record_loop_rotation");
        const Options options{true, dir.path(), "records", 1u << 20, maxFileCount, 512};
        auto loopFiles = boost::make_shared<io::SegmentedLoopFilesWriteStream>(options);
        ASSERT_TRUE(loopFiles->open());
        const std::string stamp = loopFiles->fileNamePrefix();
        const uint64_t last = 200;
        {
            MessageWriteStream writer(loopFiles);
            for (uint64_t timestamp = 1; timestamp <= last; ++timestamp) {
                const std::string topic = timestamp >= 30 && timestamp % 2 == 0 ? "late" : "early";
                ASSERT_TRUE(writeRecord(writer, topic, timestamp, std::string(20, 'r')));
                ASSERT_TRUE(loopFiles->flush());
                loopFiles->markSplit();
            }
        }
        loopFiles->close();
        EXPECT_FALSE(boost::filesystem::exists(dir.path(stamp + ".records.part.1")));

        MessageReadStream reader(openOnlySeries(options));
        const std::vector<uint64_t> timestamps = timestampsRead(reader);
        ASSERT_FALSE(timestamps.empty()) << "nothing readable";
        EXPECT_EQ(timestamps.back(), last);
        for (size_t i = 1; i < timestamps.size(); ++i) {
            EXPECT_EQ(timestamps[i], timestamps[i - 1] + 1);
        }
    }
}

// A loop recording whose lead-in outgrows what a file may hold (a 48 KiB file-size limit against
// 16 KiB parts, a new topic of 230 bytes with each record up to 250 topics): the rotation that
// cannot write it stops the series, and what loop saving kept reads back up to the last record
// reported written.
TEST(MessageStreamFilesTest, ALoopRecordingWhoseLeadInCannotBeWrittenStopsReadable) {
    const vexa::test::TempDir dir("record_loop_lead_in");
    const Options options{true, dir.path(), "records", 1u << 30, 3, 16 * 1024};
    auto loopFiles = boost::make_shared<io::SegmentedLoopFilesWriteStream>(options);
    ASSERT_TRUE(loopFiles->open());
    std::vector<uint64_t> reported;
    {
        MessageWriteStream writer(loopFiles);
        const vexa::test::FileSizeLimit limit(48 * 1024);
        for (uint64_t timestamp = 1; timestamp <= 1000 && loopFiles->isOpen(); ++timestamp) {
            std::string topic = "topic/" + std::to_string(timestamp % 250) + "/";
            topic.resize(230, 't');
            if (writeRecord(writer, topic, timestamp, std::string(20, 'r')) && loopFiles->flush()) {
                reported.push_back(timestamp);
            }
            loopFiles->markSplit();
        }
    }
    EXPECT_FALSE(loopFiles->isOpen()) << "the lead-in grew beyond what a file may hold";
    ASSERT_FALSE(reported.empty());

    MessageReadStream reader(openOnlySeries(options));
    const std::vector<uint64_t> timestamps = timestampsRead(reader);
    ASSERT_FALSE(timestamps.empty()) << "nothing readable";
    ASSERT_LE(timestamps.size(), reported.size());
    EXPECT_EQ(timestamps,
              std::vector<uint64_t>(reported.end() - timestamps.size(), reported.end()));
}

// A loop recording that has rotated meets a full disk, which frees again later: every record is
// reported written, the series gives up its oldest parts while the disk is full, and what is
// left reads as one run up to the last record, with a topic first written after the disk freed.
TEST(MessageStreamFilesTest, ALoopRecordingGoesOnThroughAFullDisk) {
    const std::string disk = vexa::test::small_disk_folder();
    if (disk.empty()) {
        vexa::test::run_on_small_disk(512 * 1024);
        return;
    }
    const Options options{true, disk + "/records", "records", uint64_t(1) << 40, 6, 8 * 1024};
    ASSERT_TRUE(boost::filesystem::create_directory(options.path));
    auto loopFiles = boost::make_shared<io::SegmentedLoopFilesWriteStream>(options);
    ASSERT_TRUE(loopFiles->open());
    uint64_t timestamp = 0;
    {
        MessageWriteStream writer(loopFiles);
        const auto record = [&](const std::string& topic) {
            ++timestamp;
            const std::string value(60, 'r');
            const bool written = writeRecord(writer, topic, timestamp, value) && loopFiles->flush();
            loopFiles->markSplit();
            return written;
        };
        while (timestamp < 1000) {
            ASSERT_TRUE(record(timestamp % 2 == 0 ? "even" : "odd")) << timestamp;
        }
        ASSERT_TRUE(vexa::test::fill_disk(disk + "/filler"));
        while (timestamp < 1100) {
            ASSERT_TRUE(record("odd")) << "on the full disk, " << timestamp;
        }
        boost::filesystem::remove(disk + "/filler");
        while (timestamp < 1130) {
            ASSERT_TRUE(record(timestamp % 3 == 0 ? "late" : "even")) << timestamp;
        }
    }
    loopFiles->close();

    MessageReadStream reader(openOnlySeries(options));
    const std::vector<uint64_t> timestamps = timestampsRead(reader);
    ASSERT_FALSE(timestamps.empty()) << "nothing readable";
    EXPECT_LE(timestamps.front(), 1100u) << "the run does not reach back to the full disk";
    EXPECT_EQ(timestamps.back(), timestamp);
    for (size_t i = 1; i < timestamps.size(); ++i) {
        ASSERT_EQ(timestamps[i], timestamps[i - 1] + 1);
    }
}

// A loop recording whose disk fills before it has rotated once, and frees again: records are
// refused while there is no room (small ones at the flush, those beyond the C library's buffer
// within the write), and once there is the recording goes on; every record reported written
// reads back, in one run up to the last.
TEST(MessageStreamFilesTest, ALoopRecordingGoesOnAfterADiskThatFilledBeforeItsFirstRotation) {
    const std::string disk = vexa::test::small_disk_folder();
    if (disk.empty()) {
        vexa::test::run_on_small_disk(512 * 1024);
        return;
    }
    const Options options{true, disk + "/records", "records", uint64_t(1) << 40, 1000, 8 * 1024};
    ASSERT_TRUE(boost::filesystem::create_directory(options.path));
    auto loopFiles = boost::make_shared<io::SegmentedLoopFilesWriteStream>(options);
    ASSERT_TRUE(loopFiles->open());
    uint64_t timestamp = 0;
    std::vector<uint64_t> reported;
    {
        MessageWriteStream writer(loopFiles);
        const auto record = [&](const std::string& topic, size_t size = 60) {
            ++timestamp;
            const bool written =
                writeRecord(writer, topic, timestamp, std::string(size, 'r')) && loopFiles->flush();
            loopFiles->markSplit();
            if (written) {
                reported.push_back(timestamp);
            }
            return written;
        };
        while (timestamp < 300) {
            ASSERT_TRUE(record(timestamp % 2 == 0 ? "even" : "odd")) << timestamp;
        }
        ASSERT_TRUE(vexa::test::fill_disk(disk + "/filler"));
        int refused = 0;
        while (timestamp < 320) {
            refused += record(timestamp % 3 == 0 ? "third" : "odd", timestamp % 2 == 0 ? 60 : 10000)
                           ? 0
                           : 1;
        }
        EXPECT_GT(refused, 0) << "the full disk refused nothing";
        boost::filesystem::remove(disk + "/filler");
        while (timestamp < 1520) {
            ASSERT_TRUE(record(timestamp % 3 == 0 ? "third" : "even"))
                << "after the disk freed again, " << timestamp;
        }
    }
    loopFiles->close();

    MessageReadStream reader(openOnlySeries(options));
    const std::vector<uint64_t> timestamps = timestampsRead(reader);
    ASSERT_FALSE(timestamps.empty()) << "nothing readable";
    EXPECT_EQ(timestamps.back(), timestamp);
    for (size_t i = 1; i < timestamps.size(); ++i) {
        ASSERT_GT(timestamps[i], timestamps[i - 1]);
    }
    for (const uint64_t written : reported) {
        if (written >= timestamps.front()) {
            EXPECT_TRUE(std::binary_search(timestamps.begin(), timestamps.end(), written))
                << "reported written and not read back: " << written;
        }
    }
}

// --- The invariant of loop recordings, swept over every file operation a recording makes. ---

// Loop files that note the size of every write they took, in order.
class NotedLoopFiles : public io::SegmentedLoopFilesWriteStream {
public:
    using SegmentedLoopFilesWriteStream::SegmentedLoopFilesWriteStream;
    // Every write comes through here, a plain one as one piece.
    int writeGathered(const io::ByteSpan* pieces, size_t count) override {
        const int written = SegmentedLoopFilesWriteStream::writeGathered(pieces, count);
        if (written > 0) {
            taken.push_back(static_cast<size_t>(written));
        }
        return written;
    }
    std::vector<size_t> taken;
};

// While one lives, the file operations of this process are counted, and those from the
// `failFrom`-th until before the `failUntil`-th fail with `error`, as on a disk that refuses them
// (one without room still lets a file shrink); at the `killAt`-th the process ends at once, as
// when it is killed.
class FailingDisk {
public:
    FailingDisk(int failFrom, int failUntil, int error, int killAt = 0) {
        state() = State{0, failFrom, failUntil, error, killAt};
        io::detail::set_file_fault_hook(&fault);
    }
    ~FailingDisk() { io::detail::set_file_fault_hook(nullptr); }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    static int operations() { return state().operations; }

private:
    struct State {
        int operations;
        int failFrom;
        int failUntil;
        int error;
        int killAt;
    };
    static State& state() {
        static State current{};
        return current;
    }
    static int fault(io::detail::FileOperation operation, const std::string&) {
        // A folder scan's looks are no operations on the series' files.
        if (operation == io::detail::FileOperation::look) {
            return 0;
        }
        State& disk = state();
        if (++disk.operations == disk.killAt) {
            _exit(0);
        }
        const bool failing = disk.operations >= disk.failFrom && disk.operations < disk.failUntil;
        const bool shrinksAnyway =
            operation == io::detail::FileOperation::truncate && disk.error == ENOSPC;
        return failing && !shrinksAnyway ? disk.error : 0;
    }
};

// What a recording reported and what its series holds afterwards.
struct SweptRecording {
    // Timestamps of the records reported written, in order, and of those among them that the
    // loop files reported dropped afterwards.
    std::vector<uint64_t> reported;
    std::vector<uint64_t> dropped;
    // The newest record reported written before a flush that succeeded.
    uint64_t confirmed = 0;
    // The operation count when the last record was begun.
    int lastRecordFrom = 0;
    bool lastRecordWritten = false;
    bool partlyDropped = false;
    // The series' stamp, "" before it has one.
    std::string stamp;
    // What an exception out of the loop files said, "" when none came.
    std::string thrown;
    std::vector<uint64_t> read;
    std::vector<std::string> leftovers;
};

// Parts of 400 bytes, `maxFileCount` at most: with four a recording rotates.
Options sweptOptions(const std::string& folder, int32_t maxFileCount = 4) {
    return Options{true, folder, "records", uint64_t(1) << 30, maxFileCount, 400};
}

// Reads the series stamped `stamp` (the oldest one for "") into `recording`, and notes what
// else than parts the folder holds.
void readSweptSeries(const std::string& folder, SweptRecording& recording,
                     const std::string& stamp = "") {
    recording.leftovers.clear();
    for (boost::filesystem::directory_iterator entry(folder), end; entry != end; ++entry) {
        const std::string name = entry->path().filename().string();
        if (name.find(".records.part.") == std::string::npos) {
            recording.leftovers.push_back(name);
        }
    }
    const auto stream = boost::make_shared<io::SegmentedLoopFilesReadStream>(sweptOptions(folder));
    for (const auto& series : stream->getFileList()) {
        if ((stamp.empty() || series->dateStr + "_" + series->timeStr == stamp) &&
            stream->open(series->dateStr, series->timeStr)) {
            MessageReadStream reader(stream);
            recording.read = timestampsRead(reader);
            return;
        }
    }
}

// Tells `progress` of each record reported written (0, timestamp), of each flush that
// succeeded (1, the newest record reported so far) and of the series' stamp once it is open
// (2, its digits as one number).
using SweptProgress = std::function<void(int kind, uint64_t value)>;

// The sweep's recording, made a step at a time so that others can be made beside it: 60
// records on two, then three topics (one record beyond the C library's buffer), flushed every
// fourth until the last few, split after each; then the record writer is destroyed and the
// files closed.
class SweptRecorder {
public:
    // The records are numbered from `first` on.
    SweptRecorder(const Options& options, uint64_t first = 1, SweptProgress progress = {})
        : loopFiles_(boost::make_shared<NotedLoopFiles>(options)),
          first_(first),
          progress_(std::move(progress)) {}

    bool open() {
        if (!loopFiles_->open()) {
            return false;
        }
        recording.stamp = loopFiles_->fileNamePrefix();
        if (progress_) {
            std::string digits = recording.stamp;
            digits.erase(8, 1);
            progress_(2, std::stoull(digits));
        }
        writer_ = std::make_unique<MessageWriteStream>(loopFiles_);
        settle_();
        return true;
    }

    // Writes the next record; false once the script is done.
    bool step() {
        if (!writer_ || next_ > 60) {
            return false;
        }
        const uint64_t n = next_++;
        const uint64_t timestamp = first_ + n - 1;
        const std::string topic = n < 20 || n % 3 != 0 ? "first" : n < 45 ? "second" : "third";
        const size_t size = n == 33 ? 6000 : 30 + n % 20;
        recording.lastRecordFrom = FailingDisk::operations();
        const size_t before = loopFiles_->taken.size();
        const bool written = writeRecord(*writer_, topic, timestamp, std::string(size, 'v'));
        settle_();
        if (written && loopFiles_->taken.size() > before) {
            recordOfWrite_.back() = timestamp;
            recording.reported.push_back(timestamp);
            tell_(0, timestamp);
        }
        recording.lastRecordWritten = written;
        if (n % 4 == 0 && n < 52) {
            if (loopFiles_->flush() && !recording.reported.empty()) {
                recording.confirmed = recording.reported.back();
                tell_(1, recording.confirmed);
            }
            settle_();
        }
        loopFiles_->markSplit();
        settle_();
        return true;
    }

    // Destroys the record writer, then closes the loop files and lets them go.
    void finish() {
        if (!loopFiles_) {
            return;
        }
        writer_.reset();
        settle_();
        loopFiles_->close();
        settle_();
        loopFiles_.reset();
    }

    SweptRecording recording;

private:
    void tell_(int kind, uint64_t value) const {
        if (progress_) {
            progress_(kind, value);
        }
    }

    // Notes the writes reported dropped since the last call: the newest ones not dropped
    // before.
    void settle_() {
        recordOfWrite_.resize(loopFiles_->taken.size(), 0);
        droppedWrite_.resize(loopFiles_->taken.size(), false);
        uint64_t lost = loopFiles_->droppedBytes() - dropped_;
        for (size_t index = loopFiles_->taken.size(); lost > 0 && index-- > 0;) {
            if (droppedWrite_[index]) {
                continue;
            }
            if (loopFiles_->taken[index] > lost) {
                break;
            }
            lost -= loopFiles_->taken[index];
            droppedWrite_[index] = true;
            if (recordOfWrite_[index] != 0) {
                recording.dropped.push_back(recordOfWrite_[index]);
            }
        }
        recording.partlyDropped = recording.partlyDropped || lost > 0;
        dropped_ = loopFiles_->droppedBytes();
    }

    boost::shared_ptr<NotedLoopFiles> loopFiles_;
    std::unique_ptr<MessageWriteStream> writer_;
    uint64_t first_;
    uint64_t next_ = 1;
    SweptProgress progress_;
    // The record each write holds (0 for none), and whether it was reported dropped.
    std::vector<uint64_t> recordOfWrite_;
    std::vector<bool> droppedWrite_;
    uint64_t dropped_ = 0;
};

// The sweep's recording made whole, then its series read back.
SweptRecording sweptRecording(const std::string& folder, const SweptProgress& progress = {}) {
    SweptRecorder recorder(sweptOptions(folder), 1, progress);
    if (!recorder.open()) {
        ADD_FAILURE() << "the recording did not open";
        return recorder.recording;
    }
    while (recorder.step()) {
    }
    recorder.finish();
    readSweptSeries(folder, recorder.recording, recorder.recording.stamp);
    return recorder.recording;
}

// Counts the runs of a sweep that broke, by kind; the first few are reported in full.
class BrokenRuns {
public:
    void add(const std::string& run, const std::string& fault, const std::string& kind) {
        if (fault.empty()) {
            return;
        }
        ++kinds_[kind];
        if (++count_ <= 10) {
            ADD_FAILURE() << run << ": " << fault;
        }
    }
    int count() const { return count_; }
    std::string tally() const {
        std::string text;
        for (const auto& kind : kinds_) {
            text += "\n" + std::to_string(kind.second) + " x " + kind.first;
        }
        return text;
    }

private:
    int count_ = 0;
    std::map<std::string, int> kinds_;
};

// What breaks the invariant in a recording, "" when nothing does: the series must read back
// one unbroken run of the records reported written, holding every one not reported dropped
// from its first on, the newest of those among them. (A record reported dropped may still be
// there: the loop files cannot always tell what a refused disk kept.)
std::string brokenInvariant(const SweptRecording& recording) {
    const std::vector<uint64_t>& reported = recording.reported;
    const std::vector<uint64_t>& read = recording.read;
    if (recording.partlyDropped) {
        return "dropped bytes that are not whole writes";
    }
    std::vector<uint64_t> kept;
    std::copy_if(reported.begin(), reported.end(), std::back_inserter(kept), [&](uint64_t t) {
        return std::find(recording.dropped.begin(), recording.dropped.end(), t) ==
               recording.dropped.end();
    });
    const auto describe = [&](const std::string& what) {
        std::string text = what + "; read";
        for (const uint64_t timestamp : read) {
            text += " " + std::to_string(timestamp);
        }
        text += "; kept";
        for (const uint64_t timestamp : kept) {
            text += " " + std::to_string(timestamp);
        }
        return text;
    };
    if (kept.empty()) {
        return "";
    }
    if (read.empty()) {
        return describe("nothing readable");
    }
    const auto first = std::find(reported.begin(), reported.end(), read.front());
    if (first == reported.end() || reported.end() - first < static_cast<long>(read.size()) ||
        !std::equal(read.begin(), read.end(), first)) {
        return describe("not one run of the records reported written");
    }
    const auto last = first + static_cast<long>(read.size());
    for (auto later = last; later != reported.end(); ++later) {
        if (std::find(kept.begin(), kept.end(), *later) != kept.end()) {
            return describe("a record reported written is missing at the end");
        }
    }
    if (std::find(first, last, kept.back()) == last) {
        return describe("the newest record reported written is missing");
    }
    return "";
}

// What breaks the invariant in a recording, or what else than parts it left in the folder;
// "" when nothing.
std::string sweptFault(const SweptRecording& recording) {
    if (!recording.thrown.empty()) {
        return "ended by an exception: " + recording.thrown;
    }
    const std::string fault = brokenInvariant(recording);
    if (fault.empty() && !recording.leftovers.empty()) {
        return "left in the folder: " + recording.leftovers.front();
    }
    return fault;
}

// Every file operation of the recording fails in turn, for each error, and either the disk
// stays that way or it frees again three operations later: after each run the series reads
// back, in order, every record reported written from the first one it keeps on, the newest
// among them; no bytes are dropped unreported, nothing but parts is left in the folder, and a
// disk that frees again lets the recording go on.
TEST(MessageStreamFilesTest, EveryFileOperationOfALoopRecordingMayFail) {
    const vexa::test::TempDir dir("record_loop_sweep");
    int operations = 0;
    {
        const FailingDisk counted(0, 0, 0);
        const SweptRecording clean = sweptRecording(dir.path("clean"));
        operations = FailingDisk::operations();
        ASSERT_EQ(brokenInvariant(clean), "");
        ASSERT_EQ(clean.reported.size(), 60u);
        ASSERT_FALSE(clean.read.empty());
        ASSERT_GT(clean.read.front(), 1u) << "the recording rotates";
    }
    ASSERT_GT(operations, 40);

    const struct {
        const char* name;
        int error;
    } errors[] = {{"no room", ENOSPC}, {"an I/O error", EIO}, {"a file too large", EFBIG}};
    int runs = 0;
    BrokenRuns broken;
    for (const auto& error : errors) {
        for (const bool frees : {false, true}) {
            for (int failing = 1; failing <= operations; ++failing) {
                const std::string folder = dir.path(std::to_string(++runs));
                SweptRecording recording;
                {
                    const FailingDisk disk(failing, frees ? failing + 3 : INT_MAX, error.error);
                    recording = sweptRecording(folder);
                }
                std::string fault = sweptFault(recording);
                if (fault.empty() && frees && error.error == ENOSPC &&
                    recording.lastRecordFrom >= failing + 3 && !recording.lastRecordWritten) {
                    fault = "the recording did not go on once the disk had room";
                }
                const std::string disk =
                    std::string(error.name) + (frees ? ", then room again" : "");
                broken.add(disk + ", from file operation " + std::to_string(failing) + " of " +
                               std::to_string(operations),
                           fault, disk + ": " + fault.substr(0, fault.find(';')));
                boost::filesystem::remove_all(folder);
            }
        }
    }
    EXPECT_EQ(broken.count(), 0) << "of " << runs << " recordings with a fault, over " << operations
                                 << " file operations:" << broken.tally();
}

// A recording of 500 records flushed and 20 more not, whose disk fills, and whose record writer
// is destroyed before the files are closed: the close cannot give up the part that holds the
// header and descriptions, so the 500 records still read back, and it names the bytes of the 20
// it could not store, in the log and in droppedBytes().
TEST(MessageStreamFilesTest, ClosingOnAFullDiskAfterTheWriterIsGoneKeepsTheRecordsAndNamesTheLoss) {
    const vexa::test::TempDir dir("record_loop_full_close");
    const Options options{true, dir.path(), "records", uint64_t(1) << 30, 1000, 4096};
    auto loopFiles = boost::make_shared<io::SegmentedLoopFilesWriteStream>(options);
    ASSERT_TRUE(loopFiles->open());
    std::vector<uint64_t> flushed;
    const std::string value(30, 'v');
    {
        MessageWriteStream writer(loopFiles);
        for (uint64_t timestamp = 1; timestamp <= 520; ++timestamp) {
            ASSERT_TRUE(writeRecord(writer, timestamp % 2 == 0 ? "even" : "odd", timestamp, value));
            if (timestamp <= 500) {
                ASSERT_TRUE(loopFiles->flush());
                flushed.push_back(timestamp);
            }
            loopFiles->markSplit();
        }
    }
    vexa::test::LogCapture capture({"vexa.system.dianosis.SegmentedLoopFilesWriteStream"});
    {
        const FailingDisk full(1, INT_MAX, ENOSPC);
        loopFiles->close();
    }
    // Each record: its 5-byte header, the timestamp, the value's length and the value.
    const uint64_t unflushed = 20 * (5 + 8 + 4 + value.size());
    EXPECT_EQ(loopFiles->droppedBytes(), unflushed);
    const std::vector<std::string> messages = capture.messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "lost " + std::to_string(unflushed) +
                            " bytes reported written: No space left on device"),
              messages.end());

    MessageReadStream reader(openOnlySeries(options));
    EXPECT_EQ(timestampsRead(reader), flushed);
}

// A loop recording that may keep only one part, by the count limit, by a disk with less room
// than a part (its lead-in larger than a part or not): no split gives up the records just
// written, so after each one the series still reads back its newest record.
TEST(MessageStreamFilesTest, ASplitNeverGivesUpTheNewestRecords) {
    // Loop files on a disk that has, once they are open, a little less room than a part takes.
    class NearlyFullDisk : public io::SegmentedLoopFilesWriteStream {
    public:
        using SegmentedLoopFilesWriteStream::SegmentedLoopFilesWriteStream;
        uint64_t diskAvailableSize() const override {
            return nearlyFull ? 400 : SegmentedLoopFilesWriteStream::diskAvailableSize();
        }
        bool nearlyFull = false;
    };
    const struct {
        const char* name;
        int32_t maxFileCount;
        bool nearlyFull;
        size_t topics;
    } cases[] = {
        {"one part by count", 1, false, 3},
        {"a nearly full disk", 1000, true, 3},
        {"a nearly full disk, lead-in larger than a part", 1000, true, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vexa::test::TempDir dir("record_loop_split");
        const Options options{true, dir.path(), "records", uint64_t(1) << 30, c.maxFileCount, 512};
        const auto loopFiles = boost::make_shared<NearlyFullDisk>(options);
        ASSERT_TRUE(loopFiles->open());
        loopFiles->nearlyFull = c.nearlyFull;
        MessageWriteStream writer(loopFiles);
        int newestMissing = 0;
        for (uint64_t timestamp = 1; timestamp <= 60; ++timestamp) {
            const std::string topic = "topic/" + std::to_string(timestamp % c.topics);
            ASSERT_TRUE(writeRecord(writer, topic, timestamp, std::string(40, 'v')));
            ASSERT_TRUE(loopFiles->flush());
            loopFiles->markSplit();
            MessageReadStream reader(openOnlySeries(options));
            const std::vector<uint64_t> read = timestampsRead(reader);
            newestMissing += read.empty() || read.back() != timestamp ? 1 : 0;
        }
        EXPECT_EQ(newestMissing, 0) << "records after which the newest was not on disk, of 60";
    }
}

// A record goes out as one write of its header and its body as they are: a 16 MiB record
// written to a file raises the peak memory by far less than a copy of its body.
TEST(MessageStreamFilesTest, ALargeRecordIsWrittenWithoutACopyOfItsBody) {
    const size_t size = size_t(16) << 20;
    io::MemoryWriteStream body(size + 64);
    serialization::Serializer<uint64_t>::write(body, 1);
    const std::string value(size, 'b');
    serialization::Serializer<std::string>::write(body, value);
    const auto file = boost::make_shared<io::FileStream>();
    ASSERT_TRUE(file->open("/dev/null", io::OpenFileModeWrite));
    MessageWriteStream writer(file);
    ASSERT_TRUE(vexa::test::reset_peak_memory());
    const size_t before = vexa::test::resident_memory_bytes();
    ASSERT_TRUE(writer.writeMessage("large", typeid(std::string), body, MessageWriteFlagNone));
    const size_t added = vexa::test::peak_memory_bytes() - before;
    std::printf("a record of %zu MiB: peak memory +%.1f MiB\n", size >> 20,
                static_cast<double>(added) / (1 << 20));
    EXPECT_LT(added, size / 4);
}

// The disk of the kill sweeps is full from this file operation of the recording until before
// that one.
constexpr int kKilledFullFrom = 30;
constexpr int kKilledFullUntil = 60;

// How many file operations the recording of the kill sweeps makes, made whole on their disk.
int killedRecordingOperations(const std::string& folder) {
    const FailingDisk counted(kKilledFullFrom, kKilledFullUntil, ENOSPC);
    sweptRecording(folder);
    return FailingDisk::operations();
}

// The sweep's recording in a child process, on the disk of the kill sweeps, killed at its
// `killAt`-th file operation: what it reported before the kill. Records written after its last
// flush that succeeded may have been lost with the process, so they count as dropped.
SweptRecording killedRecording(const std::string& folder, int killAt) {
    SweptRecording recording;
    int progressPipe[2];
    if (::pipe(progressPipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return recording;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(progressPipe[0]);
        const FailingDisk disk(kKilledFullFrom, kKilledFullUntil, ENOSPC, killAt);
        sweptRecording(folder, [&](int kind, uint64_t value) {
            const uint64_t message[2] = {static_cast<uint64_t>(kind), value};
            if (::write(progressPipe[1], message, sizeof(message)) != sizeof(message)) {
                _exit(2);
            }
        });
        _exit(0);
    }
    ::close(progressPipe[1]);
    uint64_t message[2];
    while (child > 0 && ::read(progressPipe[0], message, sizeof(message)) == sizeof(message)) {
        if (message[0] == 0) {
            recording.reported.push_back(message[1]);
        } else if (message[0] == 1) {
            recording.confirmed = message[1];
        } else {
            recording.stamp = std::to_string(message[1]).insert(8, "_");
        }
    }
    ::close(progressPipe[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the recording killed at file operation " << killAt << " did not end well";
    }
    const auto confirmed =
        std::find(recording.reported.begin(), recording.reported.end(), recording.confirmed);
    recording.dropped.assign(
        confirmed == recording.reported.end() ? recording.reported.begin() : confirmed + 1,
        recording.reported.end());
    return recording;
}

// The same recording on a disk that fills in its middle and frees again, killed at each of its
// file operations in turn: the series reads back one unbroken run of the records reported
// written that holds every record a flush confirmed from its first on, the newest confirmed
// among them; and once the next stream of the same name has opened in the folder, nothing but
// parts is left there.
TEST(MessageStreamFilesTest, ALoopRecordingKilledAtAnyFileOperationKeepsWhatItConfirmed) {
    const vexa::test::TempDir dir("record_loop_kills");
    const int operations = killedRecordingOperations(dir.path("whole"));
    BrokenRuns broken;
    for (int killAt = 1; killAt <= operations; ++killAt) {
        const std::string folder = dir.path(std::to_string(killAt));
        SweptRecording recording = killedRecording(folder, killAt);
        {
            // Its open clears the folder of what the killed one left, whether or not the limits
            // let it start a series of its own.
            io::SegmentedLoopFilesWriteStream next(sweptOptions(folder));
            next.open();
            next.close();
        }
        readSweptSeries(folder, recording, recording.stamp);
        const std::string fault = sweptFault(recording);
        broken.add("killed at file operation " + std::to_string(killAt) + " of " +
                       std::to_string(operations),
                   fault, fault.substr(0, fault.find(';')));
        boost::filesystem::remove_all(folder);
    }
    EXPECT_EQ(broken.count(), 0) << "of " << operations << " kills:" << broken.tally();
}

// --- Two streams of one name in one folder, started in the same second. ---

// While one lives, every new series reads the same second from the stamp clock.
class StillStampClock {
public:
    StillStampClock() {
        io::detail::set_stamp_clock([] { return std::time_t(1704110400); });
    }
    ~StillStampClock() { io::detail::set_stamp_clock(nullptr); }
    StillStampClock(const StillStampClock&) = delete;
    StillStampClock& operator=(const StillStampClock&) = delete;
};

// While one lives, `act` runs before each file operation of this process (a folder scan's
// looks aside) with the operation's number; operations made while it runs are not counted.
class BesideEachFileOperation {
public:
    explicit BesideEachFileOperation(std::function<void(int operation)> act) {
        state() = State{0, false, std::move(act)};
        io::detail::set_file_fault_hook(&hook);
    }
    ~BesideEachFileOperation() {
        io::detail::set_file_fault_hook(nullptr);
        state() = State{};
    }
    BesideEachFileOperation(const BesideEachFileOperation&) = delete;
    BesideEachFileOperation& operator=(const BesideEachFileOperation&) = delete;

    static int operations() { return state().operations; }

private:
    struct State {
        int operations = 0;
        bool acting = false;
        std::function<void(int)> act;
    };
    static State& state() {
        static State current;
        return current;
    }
    static int hook(io::detail::FileOperation operation, const std::string&) {
        State& beside = state();
        if (operation == io::detail::FileOperation::look || beside.acting) {
            return 0;
        }
        beside.acting = true;
        beside.act(++beside.operations);
        beside.acting = false;
        return 0;
    }
};

// Runs `step` of a recording, noting an exception that comes out of it.
template <typename Step>
bool stepNotingThrows(SweptRecording& recording, Step step) {
    try {
        return step();
    } catch (const std::exception& error) {
        recording.thrown = error.what();
        return false;
    }
}

// What breaks a recording that met no fault of the disk, "" when nothing does: beside the
// invariant, once it opened it reports every record written.
std::string faultOfAWholeRecording(const SweptRecording& recording) {
    const std::string fault = sweptFault(recording);
    if (fault.empty() && !recording.stamp.empty() && recording.reported.size() != 60) {
        return "it stopped after " + std::to_string(recording.reported.size()) + " records";
    }
    return fault;
}

// The faults of two recordings side by side, "" when neither has one; the second met no fault
// of the disk. `kind` names them without the records.
std::string faultsOfBoth(const SweptRecording& first, const SweptRecording& second, bool firstWhole,
                         std::string& kind) {
    const std::string firstFault = firstWhole ? faultOfAWholeRecording(first) : sweptFault(first);
    const std::string secondFault = faultOfAWholeRecording(second);
    if (firstFault.empty() && secondFault.empty()) {
        return "";
    }
    const auto shortly = [](const std::string& fault) {
        return fault.empty() ? std::string("whole") : fault.substr(0, fault.find(';'));
    };
    kind = "first " + shortly(firstFault) + ", second " + shortly(secondFault) +
           (first.stamp == second.stamp ? ", one stamp" : "");
    return "first (" + first.stamp + "): " + (firstFault.empty() ? "whole" : firstFault) +
           "; second (" + second.stamp + "): " + (secondFault.empty() ? "whole" : secondFault);
}

// A recording killed at each of its file operations in turn (on a disk that fills in its middle
// and frees again), and a recorder started again in the same second, as a supervisor restarts
// it: each stream's series reads back what that stream confirmed, neither ends by an exception,
// and at the end nothing but parts is left in the folder.
TEST(MessageStreamFilesTest, ARecordingKilledAndOneStartedInTheSameSecondKeepTheirOwnSeries) {
    const vexa::test::TempDir dir("record_loop_restarts");
    const StillStampClock sameSecond;
    const int operations = killedRecordingOperations(dir.path("whole"));
    BrokenRuns broken;
    for (int killAt = 1; killAt <= operations; ++killAt) {
        const std::string folder = dir.path(std::to_string(killAt));
        SweptRecording killed = killedRecording(folder, killAt);
        // The restarted recorder's limits leave it room beside what the killed one left.
        SweptRecorder restarted(sweptOptions(folder, 1000), 1001);
        stepNotingThrows(restarted.recording, [&] {
            if (restarted.open()) {
                while (restarted.step()) {
                }
            }
            restarted.finish();
            return true;
        });
        readSweptSeries(folder, restarted.recording, restarted.recording.stamp);
        readSweptSeries(folder, killed, killed.stamp);
        std::string kind;
        std::string fault = faultsOfBoth(killed, restarted.recording, false, kind);
        if (fault.empty() && restarted.recording.stamp.empty()) {
            fault = kind = "the restarted recorder did not open";
        }
        broken.add("killed at file operation " + std::to_string(killAt) + " of " +
                       std::to_string(operations),
                   fault, kind);
        boost::filesystem::remove_all(folder);
    }
    EXPECT_EQ(broken.count(), 0) << "of " << operations << " restarts:" << broken.tally();
}

// A second recording of the same name opens in the same second at each file operation of a
// first one in turn (with room beside it, or with the same limits, which may refuse it), and the
// two go on side by side, a record each in turn: each stream's series reads back what that
// stream confirmed, and neither ends by an exception.
TEST(MessageStreamFilesTest, TwoRecordingsOfOneNameOpenedInTheSameSecondKeepTheirOwnSeries) {
    const vexa::test::TempDir dir("record_loop_pairs");
    const StillStampClock sameSecond;
    int operations = 0;
    {
        const BesideEachFileOperation counted([](int) {});
        sweptRecording(dir.path("whole"));
        operations = BesideEachFileOperation::operations();
    }
    const struct {
        const char* name;
        int32_t maxFileCount;
    } seconds[] = {{"a second recording with room", 1000}, {"one with the same limits", 4}};
    int runs = 0;
    BrokenRuns broken;
    for (const auto& second : seconds) {
        for (int openAt = 1; openAt <= operations; ++openAt) {
            const std::string folder = dir.path(std::to_string(++runs));
            SweptRecorder first(sweptOptions(folder), 1);
            SweptRecorder beside(sweptOptions(folder, second.maxFileCount), 1001);
            bool besideOpen = false;
            {
                const BesideEachFileOperation openBeside([&](int operation) {
                    if (operation == openAt) {
                        besideOpen =
                            stepNotingThrows(beside.recording, [&] { return beside.open(); });
                    }
                });
                if (stepNotingThrows(first.recording, [&] { return first.open(); })) {
                    while (stepNotingThrows(first.recording, [&] { return first.step(); })) {
                        if (besideOpen) {
                            stepNotingThrows(beside.recording, [&] { return beside.step(); });
                        }
                    }
                }
            }
            while (besideOpen &&
                   stepNotingThrows(beside.recording, [&] { return beside.step(); })) {
            }
            stepNotingThrows(first.recording, [&] {
                first.finish();
                return true;
            });
            stepNotingThrows(beside.recording, [&] {
                beside.finish();
                return true;
            });
            readSweptSeries(folder, first.recording, first.recording.stamp);
            readSweptSeries(folder, beside.recording, beside.recording.stamp);
            std::string kind;
            const std::string fault = faultsOfBoth(first.recording, beside.recording, true, kind);
            broken.add(std::string(second.name) + ", opened at file operation " +
                           std::to_string(openAt) + " of " + std::to_string(operations),
                       fault, std::string(second.name) + ": " + kind);
            boost::filesystem::remove_all(folder);
        }
    }
    EXPECT_EQ(broken.count(), 0) << "of " << runs << " pairs:" << broken.tally();
}

// Beside a recording that rotates, at every one of its file operations another stream of the
// same name opens (with room, or with the same limits, which mostly refuse it), writes one
// record if it opened, and closes and goes: the recording's series reads back what it
// confirmed, each other stream's series holds its one record, and no stream ends by an
// exception.
TEST(MessageStreamFilesTest, StreamsOpenedAndClosedBesideARecordingOverAndOverLeaveItsSeriesWhole) {
    const vexa::test::TempDir dir("record_loop_openers");
    const StillStampClock sameSecond;
    const struct {
        const char* name;
        int32_t maxFileCount;
    } openers[] = {{"openers with room", 1000}, {"openers with the same limits", 4}};
    int broken = 0;
    for (const auto& opener : openers) {
        SCOPED_TRACE(opener.name);
        const std::string folder = dir.path(opener.name);
        SweptRecorder recorder(sweptOptions(folder), 1);
        // Each opener's stamp and the record it confirmed there.
        std::vector<std::pair<std::string, uint64_t>> confirmedBeside;
        int opened = 0;
        int operations = 0;
        std::string thrownBeside;
        {
            const BesideEachFileOperation openBeside([&](int operation) {
                try {
                    const auto stream = boost::make_shared<io::SegmentedLoopFilesWriteStream>(
                        sweptOptions(folder, opener.maxFileCount));
                    if (!stream->open()) {
                        return;
                    }
                    ++opened;
                    const uint64_t timestamp = 10000 + static_cast<uint64_t>(operation);
                    {
                        MessageWriteStream writer(stream);
                        if (writeRecord(writer, "beside", timestamp, "v") && stream->flush()) {
                            confirmedBeside.emplace_back(stream->fileNamePrefix(), timestamp);
                        }
                    }
                    stream->close();
                } catch (const std::exception& error) {
                    thrownBeside = error.what();
                }
            });
            if (stepNotingThrows(recorder.recording, [&] { return recorder.open(); })) {
                while (stepNotingThrows(recorder.recording, [&] { return recorder.step(); })) {
                }
            }
            stepNotingThrows(recorder.recording, [&] {
                recorder.finish();
                return true;
            });
            operations = BesideEachFileOperation::operations();
        }
        readSweptSeries(folder, recorder.recording, recorder.recording.stamp);
        EXPECT_EQ(thrownBeside, "");
        std::string fault = faultOfAWholeRecording(recorder.recording);
        for (const auto& beside : confirmedBeside) {
            SweptRecording one;
            readSweptSeries(folder, one, beside.first);
            if (fault.empty() && one.read != std::vector<uint64_t>({beside.second})) {
                fault = "the series " + beside.first + " of a stream beside lost its record";
            }
        }
        std::printf("%s: %d of %d opened beside the recording\n", opener.name, opened, operations);
        if (!fault.empty()) {
            ++broken;
            ADD_FAILURE() << fault;
        }
    }
    EXPECT_EQ(broken, 0) << "of 2 recordings";
}

}  // namespace vexa::system::diagnosis::message_stream_files_test
