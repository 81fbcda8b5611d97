// Segmented loop files against real files in a scratch folder below the test-data root: the scan
// into series, reading and seeking across parts, writing with split points, and one series
// written and read back.
#include <cstdarg>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "system/io/segmented_loop_files_read_stream.h"
#include "system/io/segmented_loop_files_write_stream.h"
#include "system/util/file_utils.h"
#include "system/util/string_utils.h"
#include "test_data.h"

namespace vexa::system::io::test::segmented_cases {
namespace {

namespace fs = boost::filesystem;

// The folder below kVexaTestDataBase that each case empties at its start and removes at its end.
const char* const kScratchFolder = "segmented_loop_files_stream";

std::string scratchPath() {
    return util::path_concat(kVexaTestDataBase, kScratchFolder);
}

// The scratch folder is removed with all it holds: a path that is not a folder below the
// test-data root throws before anything is removed.
void checkScratchPath(const std::string& path) {
    if (!vexa::test::is_test_data_scratch_path(path)) {
        throw std::invalid_argument("not a scratch folder below the test-data root: " + path);
    }
}

// Clearing earlier content matters: parts left by an earlier run would enter the scan and break
// the counts and sizes asserted below.
void initPath(const std::string& path) {
    checkScratchPath(path);
    if (fs::exists(path)) {
        fs::remove_all(path);
    }
    fs::create_directory(path);
}

// The check runs before remove_all because remove_all deletes the whole tree under the path.
void removePath(const std::string& path) {
    checkScratchPath(path);
    fs::remove_all(path);
}

// The whole content of `ms`: exactly `size` bytes, each given as one int argument.
void assert_binary(const std::vector<std::uint8_t>& ms, size_t size, ...) {
    // The size is checked first, so the loop never indexes past ms and no argument is read on a
    // mismatch.
    ASSERT_EQ(size, ms.size());
    va_list args;
    va_start(args, size);
    // A failed check returns at once; the list is ended on that way out too.
    struct ArgsEnd {
        va_list& list;
        ~ArgsEnd() { va_end(list); }
    } argsEnd{args};
    for (size_t i = 0; i < size; ++i) {
        // Variadic arguments arrive as int, so each is read as int and narrowed to one byte.
        const std::uint8_t v = static_cast<std::uint8_t>(va_arg(args, int));
        ASSERT_EQ(v, ms[i]);
    }
}

// The 15 bytes of the read and write cases.
#define VEXA_SEGMENT_IMAGE \
    0x08, 0x06, 0x01, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00

}  // namespace

TEST(SegmentedLoopFilesStream, read) {
    static const std::string date1 = "20181203";
    static const std::string time1 = "150302";
    static const std::string date2 = "20180723";
    static const std::string time2 = "090500";
    static const std::string date3 = "20180523";
    static const std::string time3 = "080500";
    const std::uint8_t binaryToTest[] = {VEXA_SEGMENT_IMAGE};
    const size_t testBinarySize = sizeof(binaryToTest);
    const std::string path = scratchPath();

    initPath(path);
    // Parts 3 to 6 of one series under file name test, the same 15 bytes in each. The series does
    // not start at part 1, and the scan reports minIndex 3.
    util::write_all_bytes(path + "/" + date1 + "_" + time1 + ".test.part.3", binaryToTest,
                          testBinarySize);
    util::write_all_bytes(path + "/" + date1 + "_" + time1 + ".test.part.4", binaryToTest,
                          testBinarySize);
    util::write_all_bytes(path + "/" + date1 + "_" + time1 + ".test.part.5", binaryToTest,
                          testBinarySize);
    util::write_all_bytes(path + "/" + date1 + "_" + time1 + ".test.part.6", binaryToTest,
                          testBinarySize);
    // Named other, not test, so this series stays out of the list for options.fileName test.
    util::write_all_bytes(path + "/" + date2 + "_" + time2 + ".other.part.1", binaryToTest,
                          testBinarySize);
    // A lone part 6 under a third date and time, which forms a series of its own.
    util::write_all_bytes(path + "/" + date3 + "_" + time3 + ".test.part.6", binaryToTest,
                          testBinarySize);

    // The limits do not concern a reader; they are left at zero, never undefined.
    SegmentedLoopFilesStreamBase::Options options{};
    options.path = path;
    options.fileName = "test";
    boost::shared_ptr<SegmentedLoopFilesReadStream> stream =
        boost::make_shared<SegmentedLoopFilesReadStream>(options);
    // Before open the stream reads but does not write, and it cannot seek; seeking turns on once a
    // series is open and off again at close.
    ASSERT_FALSE(stream->isOpen());
    ASSERT_TRUE(stream->canRead());
    ASSERT_FALSE(stream->canWrite());
    ASSERT_FALSE(stream->canSeek());
    ASSERT_EQ(options.path, stream->filePath());

    std::vector<boost::shared_ptr<SegmentedLoopFilesStreamBase::FileInfo>> fileList =
        stream->getFileList();
    // Two series: date1/time1 and date3/time3; the file named other does not count.
    ASSERT_EQ(2, fileList.size());
    for (auto iter = fileList.begin(); iter != fileList.end(); ++iter) {
        if ((*iter)->dateStr == date1) {
            ASSERT_EQ(time1, (*iter)->timeStr);
            ASSERT_EQ(3, (*iter)->minIndex);
            ASSERT_EQ(4, (*iter)->splittedCount);
            // totalSize sums the parts: 4 × 15 = 60.
            ASSERT_EQ(testBinarySize * 4, (*iter)->totalSize);
        } else if ((*iter)->dateStr == date3) {
            ASSERT_EQ(time3, (*iter)->timeStr);
            ASSERT_EQ(6, (*iter)->minIndex);
            ASSERT_EQ(1, (*iter)->splittedCount);
            ASSERT_EQ(testBinarySize, (*iter)->totalSize);
        } else {
            // Any other series in the list fails the case.
            ASSERT_TRUE(false);
        }
    }

    ASSERT_TRUE(stream->open(date1, time1));
    ASSERT_TRUE(stream->isOpen());
    ASSERT_TRUE(stream->canSeek());
    ASSERT_EQ(testBinarySize * 4, stream->size());
    // A write on the read stream returns -1.
    ASSERT_EQ(-1, stream->write(binaryToTest, testBinarySize));

    // One read across parts 3 to 6.
    std::vector<std::uint8_t> data(testBinarySize * 4, 0);
    // The one call runs through all four files, 60 bytes, and leaves the stream at its end.
    ASSERT_EQ(testBinarySize * 4, stream->read(&data[0], testBinarySize * 4));
    assert_binary(data, 60, VEXA_SEGMENT_IMAGE, VEXA_SEGMENT_IMAGE, VEXA_SEGMENT_IMAGE,
                  VEXA_SEGMENT_IMAGE);
    ASSERT_TRUE(stream->endOfStream());

    // The end of part 3 is the start of part 4.
    stream->seekEx(SeekType(0), testBinarySize);
    // The position reported back is the 15 passed in, so the following read takes parts 4 to 6,
    // that is 45 bytes.
    ASSERT_EQ(testBinarySize, stream->tellEx());
    data.clear();
    data.resize(testBinarySize * 3, 0);
    ASSERT_EQ(testBinarySize * 3, stream->read(&data[0], testBinarySize * 3));

    stream->close();
    ASSERT_FALSE(stream->isOpen());
    ASSERT_FALSE(stream->canSeek());
    // The folder goes before the byte check. A failed ASSERT in assert_binary returns only from
    // that helper, and the scratch files are gone either way.
    removePath(path);
    assert_binary(data, 45, VEXA_SEGMENT_IMAGE, VEXA_SEGMENT_IMAGE, VEXA_SEGMENT_IMAGE);
}

TEST(SegmentedLoopFilesStream, write) {
    const std::uint8_t binaryToTest[] = {VEXA_SEGMENT_IMAGE};
    const size_t testBinarySize = sizeof(binaryToTest);
    const std::string path = scratchPath();

    initPath(path);
    SegmentedLoopFilesStreamBase::Options options{};
    options.loopSave = true;
    options.path = path;
    options.fileName = "test";
    // Limits for a loop-saving writer: 2097152 bytes in all, 100 files, 2048 bytes a file. The
    // 1024 × 15 = 15360 bytes written stay below the total.
    options.maxTotalSize = 2097152;
    options.maxFileCount = 100;
    options.maxFileSize = 2048;
    boost::shared_ptr<SegmentedLoopFilesWriteStream> stream =
        boost::make_shared<SegmentedLoopFilesWriteStream>(options);
    ASSERT_FALSE(stream->canRead());
    ASSERT_TRUE(stream->canWrite());
    ASSERT_FALSE(stream->canSeek());
    ASSERT_FALSE(stream->isOpen());
    ASSERT_TRUE(stream->open());
    ASSERT_TRUE(stream->isOpen());

    // Each pass writes the 15-byte image, flushes it and marks a split point.
    for (int i = 0; i < 1024; ++i) {
        stream->write(binaryToTest, testBinarySize);
        stream->flush();
        stream->markSplit();
    }
    stream->close();

    // The parts follow each other from 1 and together hold every byte written.
    std::uint64_t totalSize = 0;
    // Part names are the writer's prefix, the file name, then .part.N, the same pattern the read
    // case builds by hand.
    const std::string baseName =
        options.path + "/" + stream->fileNamePrefix() + "." + options.fileName + ".part.";
    // Counting stops at the first missing number, so a gap in the parts leaves bytes uncounted and
    // fails the total.
    for (int n = 1;; ++n) {
        const std::string partName = baseName + util::to_string(n);
        if (!fs::exists(partName) || fs::is_directory(partName)) {
            break;
        }
        totalSize += fs::file_size(partName);
    }
    // Every byte written is in some part: 1024 × 15 = 15360.
    ASSERT_EQ(1024 * testBinarySize, totalSize);
    removePath(path);
}

TEST(SegmentedLoopFilesStream, writeAndRead) {
    // 32 bytes: the 15-byte image of the other cases followed by 17 more.
    const std::uint8_t binaryToTest[] = {0x08, 0x06, 0x01, 0x02, 0x00, 0x03, 0x00, 0x04,
                                         0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x05,
                                         0x03, 0x00, 0x04, 0x07, 0x00, 0x00, 0x00, 0x00,
                                         0x08, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05};
    const size_t testBinarySize = sizeof(binaryToTest);
    const std::string path = scratchPath();

    initPath(path);
    SegmentedLoopFilesStreamBase::Options options{};
    options.loopSave = true;
    options.path = path;
    options.fileName = "test";
    // Smaller limits than in the write case: 2048 bytes in all, 10 files, 512 a file. The 32 bytes
    // written fit within all of them.
    options.maxTotalSize = 2048;
    options.maxFileCount = 10;
    options.maxFileSize = 512;
    std::string writeFilesPrefix;
    {
        boost::shared_ptr<SegmentedLoopFilesWriteStream> writeStream =
            boost::make_shared<SegmentedLoopFilesWriteStream>(options);
        writeStream->open();
        writeStream->write(binaryToTest, testBinarySize);
        writeStream->flush();
        writeStream->markSplit();
        writeStream->close();
        writeFilesPrefix = writeStream->fileNamePrefix();
    }

    boost::shared_ptr<SegmentedLoopFilesReadStream> readStream =
        boost::make_shared<SegmentedLoopFilesReadStream>(options);
    std::vector<boost::shared_ptr<SegmentedLoopFilesStreamBase::FileInfo>> logList =
        readStream->getFileList();
    // One series, named by the writer's prefix as date_time, holding all 32 bytes.
    ASSERT_EQ(1, logList.size());
    ASSERT_EQ(writeFilesPrefix, logList[0]->dateStr + "_" + logList[0]->timeStr);
    ASSERT_EQ(testBinarySize, logList[0]->totalSize);

    // The result of open is not asserted; the read below asserts that all 32 bytes come back.
    readStream->open(logList[0]->dateStr, logList[0]->timeStr);
    std::vector<std::uint8_t> data(testBinarySize, 0);
    ASSERT_EQ(testBinarySize, readStream->read(&data[0], testBinarySize));
    readStream->close();
    // As in the read case, the folder is removed before the byte check.
    removePath(path);
    assert_binary(data, 32, 0x08, 0x06, 0x01, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x06,
                  0x00, 0x00, 0x00, 0x05, 0x03, 0x00, 0x04, 0x07, 0x00, 0x00, 0x00, 0x00, 0x08,
                  0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05);
}

#undef VEXA_SEGMENT_IMAGE

}  // namespace vexa::system::io::test::segmented_cases
