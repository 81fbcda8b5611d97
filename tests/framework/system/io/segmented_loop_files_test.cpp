#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "system/io/file_faults.h"
#include "system/io/segmented_loop_files_read_stream.h"
#include "system/io/segmented_loop_files_write_stream.h"

namespace vexa::system::io::loop_files_test {

namespace fs = boost::filesystem;
using Options = SegmentedLoopFilesStreamBase::Options;

const std::string kImage("\x08\x06\x01\x02\x00\x03\x00\x04\x00\x00\x00\x06\x00\x00\x00", 15);

// The write stream with the scan's results in view.
class ScannedWriteStream : public SegmentedLoopFilesWriteStream {
public:
    using SegmentedLoopFilesStreamBase::fileCount_;
    using SegmentedLoopFilesStreamBase::fileInfos_;
    using SegmentedLoopFilesStreamBase::isOverflow_;
    using SegmentedLoopFilesStreamBase::scanPath_;
    using SegmentedLoopFilesStreamBase::totalSize_;
    using SegmentedLoopFilesWriteStream::SegmentedLoopFilesWriteStream;
};

class SegmentedLoopFilesTest : public ::testing::Test {
protected:
    Options options(bool loopSave, uint64_t maxTotalSize, int32_t maxFileCount,
                    int32_t maxFileSize) const {
        return Options{loopSave, temp_.path(), "test", maxTotalSize, maxFileCount, maxFileSize};
    }
    Options readOptions() const { return options(false, 0, 0, 0); }

    void put(const std::string& name, const std::string& bytes) const {
        vexa::test::write_file(temp_.path(name), bytes);
    }
    std::string part(const std::string& stamp, int number) const {
        return temp_.path(stamp + ".test.part." + std::to_string(number));
    }
    // The parts of a series from 1 on, until the first missing number.
    std::vector<std::string> seriesContents(const std::string& stamp) const {
        std::vector<std::string> contents;
        for (int n = 1; fs::exists(part(stamp, n)); ++n) {
            contents.push_back(vexa::test::read_file(part(stamp, n)));
        }
        return contents;
    }
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (fs::directory_iterator entry(temp_.path()), end; entry != end; ++entry) {
            names.push_back(entry->path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    vexa::test::TempDir temp_{"loop_files"};
};

// The runtime_error message of a call that must throw one.
template <typename Call>
std::string thrownMessage(Call call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "nothing thrown";
}

TEST_F(SegmentedLoopFilesTest, ScanGroupsMatchingPartsByStamp) {
    put("20240131_235959.test.part.1", std::string(10, 'a'));
    put("20240131_235959.test.part.3", std::string(20, 'b'));
    put("20240201_000000.test.part.2", std::string(5, 'c'));
    fs::create_directory(temp_.path("sub"));
    put("sub/20240201_000000.test.part.7", std::string(1, 'd'));
    // None of these is a part of the series "test".
    for (const char* name : {"20240131_235959.other.part.1", "20240131_235959.test.part.x",
                             "20240131_235959.test.part.1.bak", "2024013_235959.test.part.1",
                             "20240131_235959.test.part.", "20240131_235959.test.part.99999999999",
                             "20240131_235959.tesX.part.4"}) {
        put(name, "ignored");
    }
    fs::create_directory(temp_.path("20240131_235959.test.part.9"));

    ScannedWriteStream stream(options(true, 1u << 20, 100, 100));
    stream.scanPath_();
    ASSERT_EQ(stream.fileInfos_.size(), 2u);
    const auto& first = *stream.fileInfos_.begin()->second;
    const auto& second = *stream.fileInfos_.rbegin()->second;
    EXPECT_EQ(first.dateStr + "_" + first.timeStr, "20240131_235959");
    EXPECT_EQ(first.splittedCount, 2);
    EXPECT_EQ(first.minIndex, 1);
    EXPECT_EQ(first.totalSize, 30u);
    EXPECT_EQ(second.dateStr + "_" + second.timeStr, "20240201_000000");
    EXPECT_EQ(second.splittedCount, 2) << "a part in a sub-folder counts";
    EXPECT_EQ(second.minIndex, 2);
    EXPECT_EQ(stream.fileCount_, 4);
    EXPECT_EQ(stream.totalSize_, 36u);

    // The file name is matched as written, not as a pattern.
    Options dotted = options(true, 1u << 20, 100, 100);
    dotted.fileName = "a.b";
    put("20240131_235959.aXb.part.1", "x");
    put("20240131_235959.a(b.part.1", "x");
    ScannedWriteStream literal(dotted);
    literal.scanPath_();
    EXPECT_TRUE(literal.fileInfos_.empty());
}

TEST_F(SegmentedLoopFilesTest, LimitsAreTestedDiskThenSizeThenCount) {
    put("20240131_235959.test.part.1", std::string(100, 'a'));
    put("20240131_235959.test.part.2", std::string(100, 'a'));
    const struct {
        const char* name;
        uint64_t maxTotalSize;
        int32_t maxFileCount;
        int32_t maxFileSize;
        bool overflow;
    } cases[] = {
        {"within the limits", 1000, 3, 100, false},
        {"the count reached", 1000, 2, 100, true},
        {"the total reached with the next part", 300, 3, 100, true},
        {"a negative part size is more than any disk", 1000, 3, -1, true},
    };
    for (const auto& c : cases) {
        ScannedWriteStream stream(options(true, c.maxTotalSize, c.maxFileCount, c.maxFileSize));
        EXPECT_EQ(stream.isOverflow_(), c.overflow) << c.name;
    }
    ScannedWriteStream full(options(true, 150, 3, 10));
    full.scanPath_();
    EXPECT_EQ(full.streamAvailableSize(), 0u);
    ScannedWriteStream roomy(options(true, 250, 3, 10));
    roomy.scanPath_();
    EXPECT_EQ(roomy.streamAvailableSize(), 50u);
}

TEST_F(SegmentedLoopFilesTest, WritesPartsSplitAfterTheyPassTheSize) {
    SegmentedLoopFilesWriteStream stream(options(true, 2u << 20, 100, 2048));
    EXPECT_FALSE(stream.canRead());
    EXPECT_TRUE(stream.canWrite());
    EXPECT_FALSE(stream.canSeek());
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.write(kImage.data(), kImage.size()), -1);
    stream.markSplit();
    stream.flush();
    EXPECT_EQ(stream.fileNamePrefix(), "");
    EXPECT_TRUE(folderNames().empty()) << "nothing happens before open";

    ASSERT_TRUE(stream.open());
    EXPECT_TRUE(stream.isOpen());
    EXPECT_FALSE(stream.open()) << "an open stream is not opened again";
    for (int i = 0; i < 1024; ++i) {
        EXPECT_EQ(stream.write(kImage.data(), kImage.size()), 15);
        stream.flush();
        stream.markSplit();
    }
    stream.close();
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.write(kImage.data(), kImage.size()), -1);

    const std::vector<std::string> parts = seriesContents(stream.fileNamePrefix());
    ASSERT_EQ(parts.size(), 8u);
    std::string all;
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].size(), i < 7 ? 2055u : 975u) << "part " << i + 1;
        all += parts[i];
    }
    std::string expected;
    for (int i = 0; i < 1024; ++i) {
        expected += kImage;
    }
    EXPECT_EQ(all, expected);

    // A later open goes on with the next part of the same series.
    ASSERT_TRUE(stream.open());
    stream.write(kImage.data(), kImage.size());
    stream.close();
    EXPECT_EQ(seriesContents(stream.fileNamePrefix()).size(), 9u);
}

TEST_F(SegmentedLoopFilesTest, AtTheCountLimitLoopSaveDeletesTheOldestOwnPart) {
    const std::string oldPart = "20180101_000000.test.part.1";
    put(oldPart, "earlier run");
    for (const bool loopSave : {false, true}) {
        SCOPED_TRACE(loopSave ? "loop save" : "no loop save");
        vexa::test::LogCapture capture({"vexa.system.dianosis.SegmentedLoopFilesWriteStream"});
        SegmentedLoopFilesWriteStream stream(options(loopSave, 1u << 20, 3, 10));
        ASSERT_TRUE(stream.open());
        // Two parts fill the count with the earlier run's part; the second split meets it.
        for (int i = 0; i < 2; ++i) {
            stream.write(kImage.data(), kImage.size());
            stream.markSplit();
        }
        const std::string stamp = stream.fileNamePrefix();
        const std::vector<std::string> messages = capture.messages();
        if (loopSave) {
            EXPECT_TRUE(stream.isOpen());
            EXPECT_FALSE(fs::exists(part(stamp, 1)));
            EXPECT_TRUE(fs::exists(part(stamp, 2)));
            EXPECT_TRUE(fs::exists(part(stamp, 3)));
            EXPECT_EQ(std::count(messages.begin(), messages.end(), "loop save"), 1);
            stream.close();
        } else {
            EXPECT_FALSE(stream.isOpen());
            EXPECT_EQ(stream.write(kImage.data(), kImage.size()), -1);
            EXPECT_TRUE(fs::exists(part(stamp, 1)));
            EXPECT_TRUE(fs::exists(part(stamp, 2)));
            EXPECT_FALSE(fs::exists(part(stamp, 3)));
            EXPECT_NE(std::find(messages.begin(), messages.end(),
                                "stop save caused by loop save disabled"),
                      messages.end());
        }
        EXPECT_EQ(vexa::test::read_file(temp_.path(oldPart)), "earlier run")
            << "another series is counted, never deleted";
        fs::remove(part(stamp, 1));
        fs::remove(part(stamp, 2));
        fs::remove(part(stamp, 3));
    }

    // A folder over a limit already: open neither creates nor deletes anything.
    SegmentedLoopFilesWriteStream full(options(true, 1u << 20, 1, 10));
    EXPECT_FALSE(full.open());
    EXPECT_EQ(folderNames(), std::vector<std::string>({oldPart}));
}

// A refusal that the disk's room does not explain (a file-size limit): whether it shows at a
// flush, at the split's close or at a write beyond the buffer, the stream gives up no part and
// stops, and the part ends at the last write whose flush it confirmed, never inside a write.
TEST_F(SegmentedLoopFilesTest, ARefusalWithRoomOnTheDiskStopsTheSeriesAtItsLastWholeWrite) {
    const struct {
        const char* name;
        size_t writeSize;
        bool flushEach;
        const char* reason;
    } cases[] = {
        {"small writes, each flushed", 15, true, "stop save caused by failed to flush"},
        {"small writes, unflushed until the split", 15, false,
         "stop save caused by failed to close part"},
        {"a write beyond the buffer", 20000, true, "stop save caused by failed to write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_.clear();
        vexa::test::LogCapture capture({"vexa.system.dianosis.SegmentedLoopFilesWriteStream"});
        SegmentedLoopFilesWriteStream stream(options(true, 1u << 30, 100, 1024));
        ASSERT_TRUE(stream.open());
        std::string confirmed;
        {
            const vexa::test::FileSizeLimit fullDisk(1000);
            for (int i = 0; i < 200 && stream.isOpen(); ++i) {
                const std::string bytes(c.writeSize, static_cast<char>('a' + i % 26));
                const bool written = stream.write(bytes.data(), bytes.size()) == int(bytes.size());
                if (c.flushEach && stream.flush() && written) {
                    confirmed += bytes;
                }
                stream.markSplit();
            }
        }
        EXPECT_FALSE(stream.isOpen());
        EXPECT_EQ(stream.write("x", 1), -1);
        EXPECT_FALSE(stream.flush());
        const std::vector<std::string> messages = capture.messages();
        EXPECT_NE(std::find(messages.begin(), messages.end(), c.reason), messages.end());
        EXPECT_EQ(seriesContents(stream.fileNamePrefix()), std::vector<std::string>({confirmed}));
    }
}

// 100 bytes that name their place in the stream.
std::string chunk(int index) {
    std::string text = std::to_string(index);
    return text + std::string(100 - text.size(), static_cast<char>('a' + index % 26));
}

// The chunks from `first` to `last`, one after another.
std::string chunks(int first, int last) {
    std::string bytes;
    for (int i = first; i <= last; ++i) {
        bytes += chunk(i);
    }
    return bytes;
}

// Writes a chunk, confirms it and offers a split; true when the stream confirmed it.
bool writeChunk(SegmentedLoopFilesWriteStream& stream, int index) {
    const std::string bytes = chunk(index);
    const bool written =
        stream.write(bytes.data(), bytes.size()) == int(bytes.size()) && stream.flush();
    stream.markSplit();
    return written;
}

// The one series in `folder`, read whole.
std::string readOnlySeries(const Options& options) {
    SegmentedLoopFilesReadStream reader(options);
    const auto list = reader.getFileList();
    if (list.size() != 1 || !reader.open(list[0]->dateStr, list[0]->timeStr)) {
        ADD_FAILURE() << "no single series to open";
        return std::string();
    }
    std::string bytes(reader.size(), '\0');
    if (!bytes.empty() && reader.read(&bytes[0], bytes.size()) != int(bytes.size())) {
        ADD_FAILURE() << "the series does not read whole";
    }
    return bytes;
}

// A disk that fills while the series runs, then frees again: the series gives up its oldest
// parts to go on writing, and once the disk has room it goes on without giving up more. What is
// left reads as one run of the stream that ends with the last write.
TEST_F(SegmentedLoopFilesTest, AFullDiskGivesUpTheOldestPartsAndTheSeriesGoesOn) {
    const std::string disk = vexa::test::small_disk_folder();
    if (disk.empty()) {
        vexa::test::run_on_small_disk(256 * 1024);
        return;
    }
    const Options onDisk{true, disk + "/parts", "test", uint64_t(1) << 40, 1000, 8 * 1024};
    ASSERT_TRUE(fs::create_directory(onDisk.path));
    SegmentedLoopFilesWriteStream stream(onDisk);
    ASSERT_TRUE(stream.open());
    int index = 0;
    for (; index < 300; ++index) {
        ASSERT_TRUE(writeChunk(stream, index)) << index;
    }
    ASSERT_TRUE(vexa::test::fill_disk(disk + "/filler"));
    for (; index < 450; ++index) {
        ASSERT_TRUE(writeChunk(stream, index)) << "on the full disk, " << index;
    }
    fs::remove(disk + "/filler");
    for (; index < 1500; ++index) {
        ASSERT_TRUE(writeChunk(stream, index)) << "after the disk freed again, " << index;
    }
    stream.close();

    const std::string kept = readOnlySeries(onDisk);
    ASSERT_GE(kept.size(), size_t(1200 * 100));
    const int first = std::stoi(kept.substr(0, 8));
    EXPECT_GT(first, 0) << "the full disk gave up the oldest part";
    EXPECT_LT(first, 300) << "nothing written on the full disk or after it was given up";
    EXPECT_TRUE(kept == chunks(first, index - 1)) << "what is left is one run of the stream";
}

// A full disk, and nothing of the series' own to give up (its only part is the current one, or
// loop saving is off): without loop saving the series stops, and its parts hold exactly the
// writes it confirmed; a loop series refuses writes while there is no room and goes on once
// there is, its one part holding the confirmed writes, the one the full disk cut short at most,
// and those after the disk freed.
TEST_F(SegmentedLoopFilesTest, AFullDiskWithNothingToGiveUpStopsTheSeriesOrMakesItWait) {
    const std::string disk = vexa::test::small_disk_folder();
    if (disk.empty()) {
        vexa::test::run_on_small_disk(256 * 1024);
        return;
    }
    const struct {
        const char* name;
        bool loopSave;
        int32_t maxFileSize;
    } cases[] = {
        {"one part", true, 128 * 1024},
        {"loop saving off", false, 8 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Options onDisk{c.loopSave, disk + "/" + c.name, "test", uint64_t(1) << 40,
                             1000,       c.maxFileSize};
        ASSERT_TRUE(fs::create_directory(onDisk.path));
        vexa::test::LogCapture capture({"vexa.system.dianosis.SegmentedLoopFilesWriteStream"});
        SegmentedLoopFilesWriteStream stream(onDisk);
        ASSERT_TRUE(stream.open());
        int index = 0;
        for (; index < 200; ++index) {
            ASSERT_TRUE(writeChunk(stream, index)) << index;
        }
        ASSERT_TRUE(vexa::test::fill_disk(disk + "/filler"));
        while (index < 10000 && writeChunk(stream, index)) {
            ++index;
        }
        const int confirmed = index;
        const std::vector<std::string> messages = capture.messages();
        const bool stopped = std::find_if(messages.begin(), messages.end(), [](const auto& line) {
                                 return line.rfind("stop save caused by ", 0) == 0;
                             }) != messages.end();
        EXPECT_EQ(stopped, !c.loopSave);
        EXPECT_EQ(stream.isOpen(), c.loopSave);
        // Refused while the disk is full, whatever is written.
        for (int refused = 0; refused < 5; ++refused) {
            EXPECT_FALSE(writeChunk(stream, ++index));
        }
        fs::remove(disk + "/filler");
        if (!c.loopSave) {
            EXPECT_TRUE(readOnlySeries(onDisk) == chunks(0, confirmed - 1))
                << "every confirmed write and nothing else";
            continue;
        }
        const int resumed = ++index;
        for (; index < resumed + 100; ++index) {
            ASSERT_TRUE(writeChunk(stream, index)) << "after the disk freed again, " << index;
        }
        stream.close();
        const std::string kept = readOnlySeries(onDisk);
        EXPECT_TRUE(kept == chunks(0, confirmed - 1) + chunks(resumed, index - 1) ||
                    kept == chunks(0, confirmed) + chunks(resumed, index - 1))
            << "the confirmed writes, the one cut short at most, and those after";
    }
}

// What a series with a lead-in starts with, and what the stream writes alone in its first part
// when it gives up the oldest one.
const std::string kLeadIn = "lead-in;";

void setTestLeadIn(SegmentedLoopFilesWriteStream& stream) {
    stream.setLeadIn([](IStream& part) { return part.write(kLeadIn.data(), kLeadIn.size()) == 8; });
}

// The series read whole is the lead-in, then whole chunks one after another that hold every
// chunk in `reported` from its first on, and end with `last`.
void expectLeadInThenRun(const std::string& kept, const std::vector<int>& reported, int last) {
    ASSERT_EQ(kept.substr(0, kLeadIn.size()), kLeadIn) << "the series starts with its lead-in";
    const std::string run = kept.substr(kLeadIn.size());
    ASSERT_EQ(run.size() % 100, 0u) << "whole chunks only";
    std::vector<int> read;
    for (size_t at = 0; at < run.size(); at += 100) {
        read.push_back(std::stoi(run.substr(at, 8)));
        ASSERT_EQ(run.substr(at, 100), chunk(read.back())) << "a chunk cut or mixed";
        ASSERT_TRUE(read.size() == 1 || read.back() > read[read.size() - 2]) << "out of order";
    }
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.back(), last);
    for (const int index : reported) {
        if (index >= read.front()) {
            EXPECT_TRUE(std::binary_search(read.begin(), read.end(), index))
                << "reported written and not read back: " << index;
        }
    }
}

// The rotation writes the new lead-in beside the parts before it takes the oldest one's place:
// a file or a link that holds that name is someone else's, and stays as it is, and the
// rotation still goes on.
TEST_F(SegmentedLoopFilesTest, ARotationLeavesWhatHoldsItsLeadInNameUntouched) {
    const vexa::test::TempDir outside("loop_files_outside");
    const std::string target = outside.path("target");
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to a file outside the folder" : "a file of someone else's");
        temp_.clear();
        vexa::test::write_file(target, "outside");
        SegmentedLoopFilesWriteStream stream(options(true, 1u << 20, 3, 200));
        setTestLeadIn(stream);
        ASSERT_TRUE(stream.open());
        const std::string taken = temp_.path(stream.fileNamePrefix() + ".test.lead-in");
        if (link) {
            fs::create_symlink(target, taken);
        } else {
            vexa::test::write_file(taken, "someone else's");
        }
        ASSERT_EQ(stream.write(kLeadIn.data(), kLeadIn.size()), 8);
        std::vector<int> reported;
        for (int index = 0; index < 40; ++index) {
            ASSERT_TRUE(writeChunk(stream, index)) << index;
            reported.push_back(index);
        }
        stream.close();

        EXPECT_EQ(vexa::test::read_file(target), "outside");
        if (link) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(taken)));
            EXPECT_EQ(fs::read_symlink(taken).string(), target);
        } else {
            EXPECT_EQ(vexa::test::read_file(taken), "someone else's");
        }
        EXPECT_FALSE(fs::exists(part(stream.fileNamePrefix(), 1))) << "the series rotated";
        expectLeadInThenRun(readOnlySeries(options(true, 1u << 20, 3, 200)), reported, 39);
    }
}

// A file-size limit refuses a write on a disk with less room than a part: the refusal is not
// a full disk, so no part is given up for it; the series stops at its last whole write.
TEST_F(SegmentedLoopFilesTest, ARefusalOtherThanNoRoomGivesUpNoPartOnANearlyFullDisk) {
    const std::string disk = vexa::test::small_disk_folder();
    if (disk.empty()) {
        vexa::test::run_on_small_disk(256 * 1024);
        return;
    }
    const Options onDisk{true, disk + "/parts", "test", uint64_t(1) << 40, 1000, 8 * 1024};
    ASSERT_TRUE(fs::create_directory(onDisk.path));
    vexa::test::LogCapture capture({"vexa.system.dianosis.SegmentedLoopFilesWriteStream"});
    SegmentedLoopFilesWriteStream stream(onDisk);
    ASSERT_TRUE(stream.open());
    int index = 0;
    for (; index < 250; ++index) {
        ASSERT_TRUE(writeChunk(stream, index)) << index;
    }
    // Less room on the disk than a part takes, and room for what is written below.
    const std::string filler = disk + "/filler";
    ASSERT_TRUE(vexa::test::fill_disk(filler));
    fs::resize_file(filler, fs::file_size(filler) - 6 * 1024);
    ASSERT_LT(stream.diskAvailableSize(), uint64_t(8 * 1024));
    const auto partOnDisk = [&](int number) {
        return onDisk.path + "/" + stream.fileNamePrefix() + ".test.part." + std::to_string(number);
    };
    int parts = 1;
    while (fs::exists(partOnDisk(parts + 1))) {
        ++parts;
    }
    ASSERT_GT(parts, 2);
    {
        const vexa::test::FileSizeLimit limit(fs::file_size(partOnDisk(parts)) + 1000);
        while (index < 1000 && writeChunk(stream, index)) {
            ++index;
        }
    }
    EXPECT_FALSE(stream.isOpen());
    const std::vector<std::string> messages = capture.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "loop save"), 0);
    EXPECT_TRUE(fs::exists(partOnDisk(1))) << "no part given up";
    fs::remove(filler);
    EXPECT_TRUE(readOnlySeries(onDisk) == chunks(0, index - 1))
        << "every confirmed write and nothing else";
}

// A loop series with a lead-in meets a full disk before it has rotated once, and the disk frees
// again: writes are refused while there is no room, the series stays open, and once the disk
// has room it goes on; what is left reads as the lead-in and one run to the last write.
TEST_F(SegmentedLoopFilesTest, ALoopSeriesGoesOnAfterADiskThatFilledBeforeItsFirstRotation) {
    const std::string disk = vexa::test::small_disk_folder();
    if (disk.empty()) {
        vexa::test::run_on_small_disk(256 * 1024);
        return;
    }
    const Options onDisk{true, disk + "/parts", "test", uint64_t(1) << 40, 1000, 8 * 1024};
    ASSERT_TRUE(fs::create_directory(onDisk.path));
    SegmentedLoopFilesWriteStream stream(onDisk);
    setTestLeadIn(stream);
    ASSERT_TRUE(stream.open());
    ASSERT_EQ(stream.write(kLeadIn.data(), kLeadIn.size()), 8);
    std::vector<int> reported;
    int index = 0;
    for (; index < 250; ++index) {
        ASSERT_TRUE(writeChunk(stream, index)) << index;
        reported.push_back(index);
    }
    ASSERT_TRUE(vexa::test::fill_disk(disk + "/filler"));
    int refused = 0;
    for (; index < 300; ++index) {
        if (writeChunk(stream, index)) {
            reported.push_back(index);
        } else {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0) << "the full disk refused nothing";
    EXPECT_TRUE(stream.isOpen()) << "the series stopped on the full disk";
    fs::remove(disk + "/filler");
    for (; index < 1500; ++index) {
        ASSERT_TRUE(writeChunk(stream, index)) << "after the disk freed again, " << index;
        reported.push_back(index);
    }
    stream.close();
    expectLeadInThenRun(readOnlySeries(onDisk), reported, index - 1);
}

// A stream killed while it wrote a new lead-in leaves that file behind: the next stream of the
// same name to open in the folder removes it, and nothing else of a like name.
TEST_F(SegmentedLoopFilesTest, OpeningRemovesTheLeadInFilesAKilledStreamLeft) {
    const std::vector<std::string> left = {"20240101_000000.test.lead-in",
                                           "20240101_000000.test.lead-in.3"};
    for (const std::string& name : left) {
        put(name, "");
    }
    const std::vector<std::string> kept = {
        "20240101_000000.other.lead-in",    "20240101_000000.test.lead-in.x",
        "20240101_000000.test.lead-in-not", "2024010_000000.test.lead-in",
        "20240101_000001.test.lead-in",  // a link
        "20240101_000002.test.lead-in",  // a folder
    };
    for (size_t i = 0; i < 4; ++i) {
        put(kept[i], "someone else's");
    }
    const vexa::test::TempDir outside("loop_files_outside");
    vexa::test::write_file(outside.path("target"), "outside");
    fs::create_symlink(outside.path("target"), temp_.path(kept[4]));
    fs::create_directory(temp_.path(kept[5]));

    SegmentedLoopFilesWriteStream stream(options(true, 1u << 20, 100, 200));
    ASSERT_TRUE(stream.open());
    stream.close();
    for (const std::string& name : left) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp_.path(name)))) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(temp_.path(name)))) << name;
    }
    EXPECT_EQ(vexa::test::read_file(outside.path("target")), "outside");
}

// The folder in which a stream of the same name opens as the next rename of a stream already
// writing there is about to happen, and the new lead-in file that rename moves; empty once it
// has opened.
struct OpeningBeside {
    std::string folder;
    std::string leadIn;
    bool leadInStayed = false;
};

OpeningBeside& g_openingBeside() {
    static OpeningBeside beside;
    return beside;
}

// What the opening stream does: it clears the folder of what killed streams left.
int open_a_stream_beside(detail::FileOperation operation, const std::string&) {
    OpeningBeside& beside = g_openingBeside();
    if (operation == detail::FileOperation::rename && !beside.folder.empty()) {
        SegmentedLoopFilesWriteStream stream(
            Options{true, beside.folder, "test", uint64_t(1) << 40, 100, uint64_t(1) << 20});
        beside.folder.clear();
        EXPECT_TRUE(stream.open());
        stream.close();
        beside.leadInStayed = fs::exists(beside.leadIn);
    }
    return 0;
}

// A stream of the same name that opens in the folder while a rotation's new lead-in stands
// beside the parts leaves it there: it is a live stream's, not one a killed stream left. The
// rotation goes on and the series stays whole.
TEST_F(SegmentedLoopFilesTest, AStreamOpeningBesideLeavesALiveRotationsLeadInAlone) {
    const Options series = options(true, 1u << 20, 3, 200);
    SegmentedLoopFilesWriteStream stream(series);
    setTestLeadIn(stream);
    ASSERT_TRUE(stream.open());
    ASSERT_EQ(stream.write(kLeadIn.data(), kLeadIn.size()), 8);
    std::vector<int> reported;
    int index = 0;
    for (; index < 3; ++index) {  // three parts: the next split rotates
        ASSERT_TRUE(writeChunk(stream, index)) << index;
        reported.push_back(index);
    }
    {
        g_openingBeside() =
            OpeningBeside{series.path, temp_.path(stream.fileNamePrefix() + ".test.lead-in")};
        detail::set_file_fault_hook(&open_a_stream_beside);
        const std::shared_ptr<void> unhook(nullptr,
                                           [](void*) { detail::set_file_fault_hook(nullptr); });
        for (; index < 40; ++index) {
            ASSERT_TRUE(writeChunk(stream, index)) << index;
            reported.push_back(index);
        }
    }
    EXPECT_TRUE(g_openingBeside().folder.empty()) << "the series never rotated";
    EXPECT_TRUE(g_openingBeside().leadInStayed);
    EXPECT_TRUE(stream.isOpen()) << "the series stopped";
    stream.close();
    // The stream that opened beside left an empty series of a later stamp; this one reads alone.
    for (fs::directory_iterator entry(series.path), end; entry != end; ++entry) {
        if (entry->path().filename().string().rfind(stream.fileNamePrefix(), 0) != 0) {
            fs::remove(entry->path());
        }
    }
    expectLeadInThenRun(readOnlySeries(series), reported, 39);
}

// What goes from the folder at a scan's first look at an entry whose name ends so, and how.
struct GoingAtTheLook {
    std::string nameEnd;
    std::function<void(const std::string& path)> take;
};

GoingAtTheLook& g_goingAtTheLook() {
    static GoingAtTheLook going;
    return going;
}

int take_at_the_look(detail::FileOperation operation, const std::string& path) {
    GoingAtTheLook& going = g_goingAtTheLook();
    const std::string& end = going.nameEnd;
    if (operation == detail::FileOperation::look && going.take && path.size() >= end.size() &&
        path.compare(path.size() - end.size(), end.size(), end) == 0) {
        going.take(path);
        going.take = nullptr;
    }
    return 0;
}

// Another stream's rotation removes or renames a part, or a sub-folder goes, between a scan's
// listing and its look at the entry: the scan passes it over and counts the rest, and neither
// a write stream's open nor a read stream's scan ends by an exception.
TEST_F(SegmentedLoopFilesTest, AnEntryThatGoesBetweenTheListingAndTheLookIsPassedOver) {
    const struct {
        const char* name;
        const char* nameEnd;
        std::function<void(const std::string&)> take;
    } cases[] = {
        {"a part removed", ".test.part.2", [](const std::string& path) { fs::remove(path); }},
        {"a part renamed to a temporary name", ".test.part.2",
         [](const std::string& path) { fs::rename(path, path + ".moved"); }},
        {"a sub-folder removed", "/sub", [](const std::string& path) { fs::remove_all(path); }},
    };
    detail::set_file_fault_hook(&take_at_the_look);
    const std::shared_ptr<void> unhook(nullptr,
                                       [](void*) { detail::set_file_fault_hook(nullptr); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool reading : {false, true}) {
            temp_.clear();
            put("20240101_000000.test.part.1", "aa");
            put("20240101_000000.test.part.2", "bbb");
            fs::create_directory(temp_.path("sub"));
            put("sub/20240102_000000.test.part.1", "c");
            g_goingAtTheLook() = GoingAtTheLook{c.nameEnd, c.take};
            if (reading) {
                EXPECT_NO_THROW(SegmentedLoopFilesReadStream stream(readOptions()));
            } else {
                ScannedWriteStream stream(options(true, 1u << 20, 100, 10));
                ASSERT_NO_THROW(stream.open());
                EXPECT_TRUE(stream.isOpen());
                EXPECT_EQ(stream.fileCount_, 2) << "the scan at open counts what stays";
            }
            EXPECT_FALSE(g_goingAtTheLook().take) << "nothing went";
        }
    }
}

// A look that the folder refuses for another reason than the entry's going.
int g_lookRefusal = 0;

int refuse_looks(detail::FileOperation operation, const std::string&) {
    return operation == detail::FileOperation::look ? g_lookRefusal : 0;
}

// The folder cannot be looked into when a split tests the limits: markSplit() throws, the part
// just closed keeps every confirmed write, and writes are refused while the folder stays so; a
// stream opening there meanwhile throws and makes nothing. Once the folder can be looked into
// again, the next write makes the next part and the series goes on.
TEST_F(SegmentedLoopFilesTest, AFolderErrorAtASplitThrowsAndTheSeriesWaitsForItsNextPart) {
    detail::set_file_fault_hook(&refuse_looks);
    const std::shared_ptr<void> unhook(nullptr, [](void*) {
        detail::set_file_fault_hook(nullptr);
        g_lookRefusal = 0;
    });
    const Options series = options(true, 1u << 20, 100, 250);
    SegmentedLoopFilesWriteStream stream(series);
    ASSERT_TRUE(stream.open());
    for (int index = 0; index < 2; ++index) {
        ASSERT_TRUE(writeChunk(stream, index)) << index;
    }
    g_lookRefusal = EIO;
    EXPECT_THROW(writeChunk(stream, 2), fs::filesystem_error) << "the split after 300 bytes";
    EXPECT_TRUE(stream.isOpen());
    const std::string refused = chunk(3);
    EXPECT_EQ(stream.write(refused.data(), refused.size()), 0);
    EXPECT_FALSE(stream.flush());
    const std::vector<std::string> before = folderNames();
    SegmentedLoopFilesWriteStream opening(series);
    EXPECT_THROW(opening.open(), fs::filesystem_error);
    EXPECT_FALSE(opening.isOpen());
    EXPECT_EQ(folderNames(), before);

    g_lookRefusal = 0;
    for (int index = 4; index < 10; ++index) {
        ASSERT_TRUE(writeChunk(stream, index)) << index;
    }
    stream.close();
    EXPECT_TRUE(readOnlySeries(series) == chunks(0, 2) + chunks(4, 9));
}

// Fails the flushes of the second part while the disk is full.
bool g_secondPartFull = false;

int fill_before_second_part_flush(detail::FileOperation operation, const std::string& path) {
    const std::string second = ".test.part.2";
    const bool ofSecondPart = path.size() >= second.size() &&
                              path.compare(path.size() - second.size(), second.size(), second) == 0;
    return g_secondPartFull && operation == detail::FileOperation::flush && ofSecondPart ? ENOSPC
                                                                                         : 0;
}

// A series of two parts whose new part meets a full disk at its first flush, before it holds
// anything confirmed: the part just closed holds the newest confirmed writes, so it stays, with
// a lead-in or without; the series waits, and once there is room it goes on.
TEST_F(SegmentedLoopFilesTest, ANewPartsFirstFlushOnAFullDiskKeepsThePartJustClosed) {
    detail::set_file_fault_hook(&fill_before_second_part_flush);
    const std::shared_ptr<void> unhook(nullptr, [](void*) {
        detail::set_file_fault_hook(nullptr);
        g_secondPartFull = false;
    });
    for (const bool leadIn : {false, true}) {
        SCOPED_TRACE(leadIn ? "with a lead-in" : "without a lead-in");
        temp_.clear();
        const Options series = options(true, 1u << 20, 100, 250);
        SegmentedLoopFilesWriteStream stream(series);
        if (leadIn) {
            setTestLeadIn(stream);
        }
        ASSERT_TRUE(stream.open());
        if (leadIn) {
            ASSERT_EQ(stream.write(kLeadIn.data(), kLeadIn.size()), 8);
        }
        for (int index = 0; index < 3; ++index) {  // the third write ends the first part
            ASSERT_TRUE(writeChunk(stream, index)) << index;
        }
        ASSERT_TRUE(fs::exists(part(stream.fileNamePrefix(), 2)));
        g_secondPartFull = true;
        EXPECT_FALSE(writeChunk(stream, 3));
        g_secondPartFull = false;
        ASSERT_TRUE(writeChunk(stream, 4));
        stream.close();
        const std::string expected = (leadIn ? kLeadIn : "") + chunks(0, 4);
        EXPECT_TRUE(readOnlySeries(series) == expected) << "every write from the first on";
    }
}

// While a stream rotates through small parts with a lead-in, another thread makes read streams
// (a scan each) and opens write streams of the same name beside it (their limits mostly refuse
// them), over and over: no stream ends by an exception, the rotating series goes on to its last
// write and reads back whole, and what the others left beside it holds nothing of it.
TEST(SegmentedLoopFilesConcurrencyTest, StreamsOpeningBesideARotatingStreamNeverEndByAnException) {
    const vexa::test::TempDir dir("loop_files_beside");
    const Options options{true, dir.path(), "test", uint64_t(1) << 30, 3, 150};
    // Open before anything starts beside it, which would otherwise fill the count first.
    SegmentedLoopFilesWriteStream stream(options);
    setTestLeadIn(stream);
    ASSERT_TRUE(stream.open());
    ASSERT_EQ(stream.write(kLeadIn.data(), kLeadIn.size()), 8);
    const std::string stamp = stream.fileNamePrefix();
    std::atomic<bool> done{false};
    std::atomic<bool> besideFailed{false};
    std::string besideThrew;
    int besideRounds = 0;
    std::thread beside([&] {
        try {
            while (!done.load()) {
                SegmentedLoopFilesReadStream reading(options);
                SegmentedLoopFilesWriteStream opening(options);
                if (opening.open()) {
                    opening.close();
                }
                ++besideRounds;
            }
        } catch (const std::exception& error) {
            besideThrew = error.what();
            besideFailed = true;
        }
    });
    std::string threw;
    std::vector<int> reported;
    try {
        for (int index = 0; index < 2000 && !besideFailed; ++index) {
            if (writeChunk(stream, index)) {
                reported.push_back(index);
            }
        }
        stream.close();
    } catch (const std::exception& error) {
        threw = error.what();
    }
    done = true;
    beside.join();
    std::printf("%d rounds beside the rotating stream\n", besideRounds);
    EXPECT_EQ(threw, "");
    EXPECT_EQ(besideThrew, "");
    ASSERT_EQ(reported.size(), 2000u) << "every write reported";
    SegmentedLoopFilesReadStream reader(options);
    ASSERT_TRUE(reader.open(stamp.substr(0, 8), stamp.substr(9)));
    std::string kept(reader.size(), '\0');
    ASSERT_EQ(reader.read(&kept[0], kept.size()), static_cast<int>(kept.size()));
    expectLeadInThenRun(kept, reported, 1999);
}

std::string stampAt(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d_%H%M%S", &local);
    return text;
}

TEST_F(SegmentedLoopFilesTest, NeverOverwritesAnotherSeriesPart) {
    // Another series holds the names of this second and the next few: the new series takes the
    // next free stamp.
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> taken;
    for (int second = -1; second <= 5; ++second) {
        taken.push_back(stampAt(now + second));
        put(taken.back() + ".test.part.1", "other series");
    }
    SegmentedLoopFilesWriteStream stream(options(true, 1u << 20, 100, 10));
    ASSERT_TRUE(stream.open());
    const std::string stamp = stream.fileNamePrefix();
    EXPECT_GT(stamp, taken.back());
    for (const std::string& other : taken) {
        EXPECT_EQ(vexa::test::read_file(part(other, 1)), "other series");
    }

    // A running series that meets a taken part stops writing instead of truncating it.
    put(stamp + ".test.part.2", "taken");
    EXPECT_EQ(stream.write(kImage.data(), kImage.size()), 15);
    stream.markSplit();
    EXPECT_EQ(vexa::test::read_file(part(stamp, 2)), "taken");
    EXPECT_EQ(stream.write(kImage.data(), kImage.size()), -1);
    stream.flush();
    EXPECT_EQ(vexa::test::read_file(part(stamp, 1)), kImage);
}

TEST_F(SegmentedLoopFilesTest, ReadsASeriesAcrossItsParts) {
    for (int n = 3; n <= 6; ++n) {
        put("20181203_150302.test.part." + std::to_string(n), kImage);
    }
    put("20180723_090500.other.part.1", kImage);
    put("20180523_080500.test.part.6", kImage);

    SegmentedLoopFilesReadStream stream(readOptions());
    EXPECT_FALSE(stream.isOpen());
    EXPECT_TRUE(stream.canRead());
    EXPECT_FALSE(stream.canWrite());
    EXPECT_FALSE(stream.canSeek());
    EXPECT_EQ(stream.filePath(), temp_.path());
    const auto list = stream.getFileList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->dateStr, "20180523");
    EXPECT_EQ(list[0]->minIndex, 6);
    EXPECT_EQ(list[1]->timeStr, "150302");
    EXPECT_EQ(list[1]->minIndex, 3);
    EXPECT_EQ(list[1]->splittedCount, 4);
    EXPECT_EQ(list[1]->totalSize, 60u);

    ASSERT_TRUE(stream.open("20181203", "150302"));
    EXPECT_TRUE(stream.canSeek());
    EXPECT_EQ(stream.size(), 60u);
    EXPECT_EQ(stream.write(kImage.data(), kImage.size()), -1);
    std::string data(61, '\0');
    EXPECT_EQ(stream.read(&data[0], data.size()), 60);
    EXPECT_EQ(data.substr(0, 60), kImage + kImage + kImage + kImage);
    EXPECT_TRUE(stream.endOfStream());
    EXPECT_EQ(stream.read(&data[0], data.size()), 0);

    // A position at the end of a part is the start of the next one.
    stream.seekEx(SeekTypeBegin, 15);
    EXPECT_EQ(stream.tellEx(), 15u);
    EXPECT_EQ(stream.read(&data[0], 45), 45);
    stream.seekEx(SeekTypeEnd, -1);
    EXPECT_EQ(stream.tellEx(), 59u);
    stream.seekEx(SeekTypeCurrent, -20);
    EXPECT_EQ(stream.tellEx(), 39u);
    EXPECT_EQ(stream.read(&data[0], 3), 3);
    EXPECT_EQ(data.substr(0, 3), kImage.substr(9, 3));
    // The size itself is the end of the series.
    stream.seekEx(SeekTypeBegin, 60);
    EXPECT_EQ(stream.tellEx(), 60u);
    EXPECT_TRUE(stream.endOfStream());
    EXPECT_EQ(stream.read(&data[0], 1), 0);

    EXPECT_EQ(thrownMessage([&] { stream.seekEx(SeekTypeBegin, -1); }),
              "failed to seek cause out of the range of stream");
    EXPECT_EQ(thrownMessage([&] { stream.seekEx(SeekTypeBegin, 61); }),
              "failed to seek cause out of the range of stream");
    EXPECT_EQ(thrownMessage([&] { stream.seekEx(SeekType(3), 0); }),
              "failed to seek cause wrong parameter");

    stream.close();
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.canSeek());
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_EQ(stream.read(&data[0], 1), -1);
    EXPECT_EQ(thrownMessage([&] { stream.tellEx(); }), "Stream can not seek");
    EXPECT_EQ(thrownMessage([&] { stream.endOfStream(); }), "Stream can not seek");
    EXPECT_EQ(thrownMessage([&] { stream.seekEx(SeekTypeBegin, 0); }),
              "failed to seek cause stream can not seek");
}

TEST_F(SegmentedLoopFilesTest, OpensOnlyContiguousSeriesFoundByTheScan) {
    put("20240101_000000.test.part.1", "ab");
    put("20240101_000000.test.part.2", "cd");
    put("20240101_000000.test.part.4", "ef");
    put("20240102_000000.test.part.1", "");
    fs::create_directory(temp_.path("sub"));
    put("sub/20240103_000000.test.part.1", "gh");
    SegmentedLoopFilesReadStream stream(readOptions());
    put("20240104_000000.test.part.1", "later");

    EXPECT_FALSE(stream.open("20240101", "000000")) << "a gap";
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.open("20240103", "000000")) << "parts only in a sub-folder";
    EXPECT_FALSE(stream.open("20240104", "000000")) << "a series after the scan";
    ASSERT_TRUE(stream.open("20240102", "000000"));
    char byte = 0;
    EXPECT_EQ(stream.read(&byte, 1), 0);
    EXPECT_TRUE(stream.endOfStream());

    // A missing folder is made, and holds nothing.
    Options missing = readOptions();
    missing.path = temp_.path("new");
    SegmentedLoopFilesReadStream fresh(missing);
    EXPECT_TRUE(fs::is_directory(missing.path));
    EXPECT_TRUE(fresh.getFileList().empty());
}

TEST_F(SegmentedLoopFilesTest, ASeriesWithAMissingPartNamesItWhenItCannotBeOpened) {
    for (int n = 1; n <= 5; ++n) {
        if (n != 3) {
            put("20240101_000000.test.part." + std::to_string(n), "part");
        }
    }
    vexa::test::LogCapture capture({"vexa.system.dianosis.SegmentedLoopFilesReadStream"});
    SegmentedLoopFilesReadStream stream(readOptions());
    EXPECT_FALSE(stream.open("20240101", "000000"));
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>(
                  {"series 20240101_000000 is missing its part 3: " + part("20240101_000000", 3)}));
}

TEST_F(SegmentedLoopFilesTest, AReadGivesTheBytesCopiedBeforeAPartFailed) {
    put("20240101_000000.test.part.1", "abcde");
    put("20240101_000000.test.part.2", "fghij");
    put("20240101_000000.test.part.3", "klmno");
    SegmentedLoopFilesReadStream stream(readOptions());

    ASSERT_TRUE(stream.open("20240101", "000000"));
    put("20240101_000000.test.part.2", "fg");
    std::string data(15, '\0');
    EXPECT_EQ(stream.read(&data[0], data.size()), 7) << "a part shorter than measured";
    EXPECT_EQ(data.substr(0, 7), "abcdefg");

    put("20240101_000000.test.part.2", "fghij");
    ASSERT_TRUE(stream.open("20240101", "000000"));
    fs::remove(temp_.path("20240101_000000.test.part.2"));
    EXPECT_EQ(stream.read(&data[0], data.size()), 5) << "a part gone";
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.read(&data[0], data.size()), -1);
}

TEST_F(SegmentedLoopFilesTest, ASeriesWrittenIsListedAndReadBack) {
    const std::string image = kImage + std::string(
                                           "\x05\x03\x00\x04\x07\x00\x00\x00\x00\x08"
                                           "\x00\x00\x02\x00\x00\x00\x05",
                                           17);
    const Options both = options(true, 2048, 10, 512);
    SegmentedLoopFilesWriteStream writer(both);
    ASSERT_TRUE(writer.open());
    writer.write(image.data(), image.size());
    writer.flush();
    writer.markSplit();
    writer.close();

    SegmentedLoopFilesReadStream reader(both);
    const auto list = reader.getFileList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->dateStr + "_" + list[0]->timeStr, writer.fileNamePrefix());
    EXPECT_EQ(list[0]->totalSize, 32u);
    ASSERT_TRUE(reader.open(list[0]->dateStr, list[0]->timeStr));
    std::string data(32, '\0');
    EXPECT_EQ(reader.read(&data[0], data.size()), 32);
    EXPECT_EQ(data, image);
}

}  // namespace vexa::system::io::loop_files_test
