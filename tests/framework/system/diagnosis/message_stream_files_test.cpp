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
#include <stdexcept>
#include <string>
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
    std::vector<uint64_t> read;
    std::vector<std::string> leftovers;
};

Options sweptOptions(const std::string& folder) {
    return Options{true, folder, "records", uint64_t(1) << 30, 4, 400};
}

// Reads the oldest series in the folder into `recording`, and notes what else the folder holds.
void readSweptSeries(const std::string& folder, SweptRecording& recording) {
    for (boost::filesystem::directory_iterator entry(folder), end; entry != end; ++entry) {
        const std::string name = entry->path().filename().string();
        if (name.find(".records.part.") == std::string::npos) {
            recording.leftovers.push_back(name);
        }
    }
    const auto stream = boost::make_shared<io::SegmentedLoopFilesReadStream>(sweptOptions(folder));
    const auto list = stream->getFileList();
    if (!list.empty() && stream->open(list[0]->dateStr, list[0]->timeStr)) {
        MessageReadStream reader(stream);
        recording.read = timestampsRead(reader);
    }
}

// Tells `progress` of each record reported written (0, timestamp) and of each flush that
// succeeded (1, the newest record reported so far).
using SweptProgress = std::function<void(int kind, uint64_t timestamp)>;

// A recording of 60 records on two, then three topics (one record beyond the C library's
// buffer), flushed every fourth until the last few, split after each into parts of 400 bytes,
// four parts at most so that it rotates; the record writer is destroyed, then the files closed.
SweptRecording sweptRecording(const std::string& folder, const SweptProgress& progress = {}) {
    const Options options = sweptOptions(folder);
    SweptRecording recording;
    auto loopFiles = boost::make_shared<NotedLoopFiles>(options);
    if (!loopFiles->open()) {
        ADD_FAILURE() << "the recording did not open";
        return recording;
    }
    // The record each write holds (0 for none), and the writes reported dropped so far: the
    // newest ones not dropped before.
    std::vector<uint64_t> recordOfWrite;
    std::vector<bool> droppedWrite;
    uint64_t dropped = 0;
    const auto settle = [&] {
        recordOfWrite.resize(loopFiles->taken.size(), 0);
        droppedWrite.resize(loopFiles->taken.size(), false);
        uint64_t lost = loopFiles->droppedBytes() - dropped;
        for (size_t index = loopFiles->taken.size(); lost > 0 && index-- > 0;) {
            if (droppedWrite[index]) {
                continue;
            }
            if (loopFiles->taken[index] > lost) {
                break;
            }
            lost -= loopFiles->taken[index];
            droppedWrite[index] = true;
            if (recordOfWrite[index] != 0) {
                recording.dropped.push_back(recordOfWrite[index]);
            }
        }
        recording.partlyDropped = recording.partlyDropped || lost > 0;
        dropped = loopFiles->droppedBytes();
    };
    {
        MessageWriteStream writer(loopFiles);
        settle();
        for (uint64_t timestamp = 1; timestamp <= 60; ++timestamp) {
            const std::string topic = timestamp < 20 || timestamp % 3 != 0 ? "first"
                                      : timestamp < 45                     ? "second"
                                                                           : "third";
            const size_t size = timestamp == 33 ? 6000 : 30 + timestamp % 20;
            recording.lastRecordFrom = FailingDisk::operations();
            const size_t before = loopFiles->taken.size();
            const bool written = writeRecord(writer, topic, timestamp, std::string(size, 'v'));
            settle();
            if (written && loopFiles->taken.size() > before) {
                recordOfWrite.back() = timestamp;
                recording.reported.push_back(timestamp);
                if (progress) {
                    progress(0, timestamp);
                }
            }
            recording.lastRecordWritten = written;
            if (timestamp % 4 == 0 && timestamp < 52) {
                if (loopFiles->flush() && !recording.reported.empty()) {
                    recording.confirmed = recording.reported.back();
                    if (progress) {
                        progress(1, recording.confirmed);
                    }
                }
                settle();
            }
            loopFiles->markSplit();
            settle();
        }
    }
    settle();
    loopFiles->close();
    settle();
    readSweptSeries(folder, recording);
    return recording;
}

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
    int broken = 0;
    std::map<std::string, int> kinds;
    for (const auto& error : errors) {
        for (const bool frees : {false, true}) {
            for (int failing = 1; failing <= operations; ++failing) {
                const std::string folder = dir.path(std::to_string(++runs));
                SweptRecording recording;
                {
                    const FailingDisk disk(failing, frees ? failing + 3 : INT_MAX, error.error);
                    recording = sweptRecording(folder);
                }
                std::string fault = brokenInvariant(recording);
                if (fault.empty() && !recording.leftovers.empty()) {
                    fault = "left in the folder: " + recording.leftovers.front();
                }
                if (fault.empty() && frees && error.error == ENOSPC &&
                    recording.lastRecordFrom >= failing + 3 && !recording.lastRecordWritten) {
                    fault = "the recording did not go on once the disk had room";
                }
                if (!fault.empty()) {
                    ++kinds[std::string(error.name) + (frees ? ", then room again: " : ": ") +
                            fault.substr(0, fault.find(';'))];
                }
                // The first few in full; the count says the rest.
                if (!fault.empty() && ++broken <= 10) {
                    ADD_FAILURE() << error.name << (frees ? ", then room again" : "")
                                  << ", from file operation " << failing << " of " << operations
                                  << ": " << fault;
                }
                boost::filesystem::remove_all(folder);
            }
        }
    }
    std::string tally;
    for (const auto& kind : kinds) {
        tally += "\n" + std::to_string(kind.second) + " x " + kind.first;
    }
    EXPECT_EQ(broken, 0) << "of " << runs << " recordings with a fault, over " << operations
                         << " file operations:" << tally;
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

// The same recording on a disk that fills in its middle and frees again, killed at each of its
// file operations in turn: the series reads back one unbroken run of the records reported
// written that holds every record a flush confirmed from its first on, the newest confirmed
// among them; and once the next stream of the same name has opened in the folder, nothing but
// parts is left there.
TEST(MessageStreamFilesTest, ALoopRecordingKilledAtAnyFileOperationKeepsWhatItConfirmed) {
    const vexa::test::TempDir dir("record_loop_kills");
    const int fullFrom = 30;
    const int fullUntil = 60;
    int operations = 0;
    {
        const FailingDisk counted(fullFrom, fullUntil, ENOSPC);
        sweptRecording(dir.path("whole"));
        operations = FailingDisk::operations();
    }
    int broken = 0;
    for (int killAt = 1; killAt <= operations; ++killAt) {
        const std::string folder = dir.path(std::to_string(killAt));
        int progressPipe[2];
        ASSERT_EQ(::pipe(progressPipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progressPipe[0]);
            const FailingDisk disk(fullFrom, fullUntil, ENOSPC, killAt);
            sweptRecording(folder, [&](int kind, uint64_t timestamp) {
                const uint64_t message[2] = {static_cast<uint64_t>(kind), timestamp};
                if (::write(progressPipe[1], message, sizeof(message)) != sizeof(message)) {
                    _exit(2);
                }
            });
            _exit(0);
        }
        ::close(progressPipe[1]);
        SweptRecording recording;
        uint64_t message[2];
        while (::read(progressPipe[0], message, sizeof(message)) == sizeof(message)) {
            if (message[0] == 0) {
                recording.reported.push_back(message[1]);
            } else {
                recording.confirmed = message[1];
            }
        }
        ::close(progressPipe[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << killAt;

        // Its open clears the folder of what the killed one left, whether or not the limits
        // let it start a series of its own.
        io::SegmentedLoopFilesWriteStream next(sweptOptions(folder));
        next.open();
        next.close();
        readSweptSeries(folder, recording);
        // Records written after the last flush may have been lost with the process.
        const auto confirmed =
            std::find(recording.reported.begin(), recording.reported.end(), recording.confirmed);
        recording.dropped.assign(
            confirmed == recording.reported.end() ? recording.reported.begin() : confirmed + 1,
            recording.reported.end());
        std::string fault = brokenInvariant(recording);
        if (fault.empty() && !recording.leftovers.empty()) {
            fault = "left in the folder: " + recording.leftovers.front();
        }
        if (!fault.empty() && ++broken <= 10) {
            ADD_FAILURE() << "killed at file operation " << killAt << " of " << operations << ": "
                          << fault;
        }
        boost::filesystem::remove_all(folder);
    }
    EXPECT_EQ(broken, 0) << "of " << operations << " kills";
}

}  // namespace vexa::system::diagnosis::message_stream_files_test
