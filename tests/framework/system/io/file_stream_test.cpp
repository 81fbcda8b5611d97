/*
 * Exercises FileStream on real files in a temporary folder: how each open mode sets readability,
 * writability and initial size, seeking from each origin, behaviour when closed, and how write
 * failures surface. /dev/full, whose writes fail with ENOSPC, gives a full disk, and a
 * FileSizeLimit gives a size cap. LogCapture checks that refused writes are logged with the path
 * and the system error as eight hex digits. The last tests cover MemoryWriteStream::writeToFile,
 * which logs under its own logger name.
 */
#include "system/io/file_stream.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "system/io/memory_write_stream.h"

namespace vexa::system::io {
namespace {

namespace fs = boost::filesystem;

class FileStreamTest : public ::testing::Test {
protected:
    // Every name resolves inside the fixture's TempDir.
    std::string path(const std::string& name) const { return temp_.path(name); }

    std::string fileWith(const std::string& name, const std::string& content) const {
        vexa::test::write_file(path(name), content);
        return path(name);
    }

    static std::string contentOf(const std::string& file) { return vexa::test::read_file(file); }

    // Declared before dir_, so it is constructed first; members initialise in declaration order,
    // and dir_ reads its path.
    vexa::test::TempDir temp_{"file_stream"};
    fs::path dir_ = temp_.path();
};

TEST_F(FileStreamTest, ModesSetCapabilitiesAndSize) {
    const std::string file = fileWith("ten", "0123456789");
    struct Case {
        OpenFileMode mode;
        bool readable;
        bool writable;
        int64_t size;
    };
    // Write mode truncates, hence size 0 for the same ten-byte file. Append can write but not
    // read, and keeps the existing 10 bytes.
    const Case cases[] = {
        {OpenFileModeRead, true, false, 10},
        {OpenFileModeReadWrite, true, true, 10},
        {OpenFileModeAppend, false, true, 10},
        {OpenFileModeWrite, false, true, 0},
    };
    for (const Case& c : cases) {
        FileStream stream;
        ASSERT_TRUE(stream.open(file, c.mode)) << c.mode;
        EXPECT_TRUE(stream.isOpen());
        EXPECT_TRUE(stream.canSeek());
        EXPECT_EQ(stream.canRead(), c.readable) << c.mode;
        EXPECT_EQ(stream.canWrite(), c.writable) << c.mode;
        EXPECT_EQ(stream.size(), c.size) << c.mode;
    }
}

TEST_F(FileStreamTest, WriteOnlyStreamCannotRead) {
    FileStream stream;
    ASSERT_TRUE(stream.open(path("out"), OpenFileModeWrite));
    char byte = 0;
    // A write-only stream is at its end at once, and read returns -1 rather than 0, marking a
    // refusal rather than an empty file.
    EXPECT_TRUE(stream.endOfStream());
    EXPECT_EQ(stream.read(&byte, 1), -1);
    EXPECT_EQ(stream.write("ab", 2), 2);
    EXPECT_EQ(stream.size(), 2);
    stream.close();
    EXPECT_FALSE(stream.isOpen());
    // Once closed, size() reports 0, not the file's length.
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(contentOf(path("out")), "ab");
}

TEST_F(FileStreamTest, SeekFromTheEndMovesBackWithANegativeOffset) {
    FileStream stream;
    ASSERT_TRUE(stream.open(fileWith("ten", "0123456789"), OpenFileModeRead));
    // End plus -4 on ten bytes lands at 6, so a read of 8 returns only the 4 bytes left.
    stream.seek(SeekTypeEnd, -4);
    EXPECT_EQ(stream.tell(), 6u);

    char buffer[8] = {};
    EXPECT_EQ(stream.read(buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_TRUE(stream.endOfStream());

    stream.seek(SeekTypeBegin, 2);
    stream.seek(SeekTypeCurrent, 3);
    EXPECT_EQ(stream.tell(), 5u);
    // 3 is none of the origins used above, and FileStream throws std::invalid_argument for it
    // instead of moving.
    EXPECT_THROW(stream.seek(SeekType(3), 0), std::invalid_argument);
}

TEST_F(FileStreamTest, ReadWriteStreamMeasuresItsNewEnd) {
    FileStream stream;
    ASSERT_TRUE(stream.open(fileWith("rw", "abc"), OpenFileModeReadWrite));
    // Writing at the end grows "abc" to eight bytes. Position 4 is then not the end and 8 is, so
    // endOfStream measures the grown size.
    stream.seek(SeekTypeEnd, 0);
    EXPECT_EQ(stream.write("defgh", 5), 5);
    stream.seek(SeekTypeBegin, 4);
    EXPECT_FALSE(stream.endOfStream());
    stream.seek(SeekTypeBegin, 8);
    EXPECT_TRUE(stream.endOfStream());
    // Flushed before the file is read back through a separate path, so the buffered bytes are on
    // disk.
    stream.flush();
    EXPECT_EQ(contentOf(path("rw")), "abcdefgh");
}

TEST_F(FileStreamTest, AppendWritesAfterTheExistingBytes) {
    const std::string file = fileWith("log", "abc");
    {
        FileStream stream;
        ASSERT_TRUE(stream.open(file, OpenFileModeAppend));
        stream.exactWrite("de", 2);
        EXPECT_EQ(stream.size(), 5);
    }
    EXPECT_EQ(contentOf(file), "abcde");
}

TEST_F(FileStreamTest, FailedOpensKeepThePathAndStayClosed) {
    const std::string existing = fileWith("f", "x");
    // 0, 6 and OpenFileModeCreate alone are modes that open rejects. Each failed open still
    // records the path in filename().
    for (int mode : {0, 6, int(OpenFileModeCreate)}) {
        FileStream stream;
        EXPECT_FALSE(stream.open(existing, OpenFileMode(mode)));
        EXPECT_EQ(stream.filename(), existing);
        EXPECT_FALSE(stream.isOpen());
    }
    FileStream missing;
    EXPECT_FALSE(missing.open(path("missing"), OpenFileModeRead));
    EXPECT_EQ(missing.filename(), path("missing"));
    EXPECT_FALSE(missing.canRead());
}

TEST_F(FileStreamTest, ClosedStreamRefusesSeekTellAndFlush) {
    FileStream stream;
    char byte = 0;
    EXPECT_EQ(stream.read(&byte, 1), -1);
    EXPECT_EQ(stream.write(&byte, 1), -1);
    EXPECT_TRUE(stream.endOfStream());
    // On a closed stream, tell and seek share one message, while flush fails with the write
    // message. The unary + turns each capture-less lambda into a function pointer so both fit one
    // initializer list.
    for (auto action :
         {+[](FileStream& s) { s.tell(); }, +[](FileStream& s) { s.seek(SeekTypeBegin, 0); }}) {
        try {
            action(stream);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Stream can not seek");
        }
    }
    try {
        stream.flush();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Stream can not write");
    }
}

// A full disk refuses a write at once when it passes the stream's buffer, and otherwise only when
// the buffer goes out: then the flush, or the close, is where the loss shows.
TEST_F(FileStreamTest, AFullDiskFailsTheWriteTheFlushOrTheClose) {
    const std::string small(100, 'x');
    const std::string large(1 << 20, 'y');
    // A reference to small or large, so the loop can pick out the large case by address.
    const struct {
        const char* name;
        const std::string& bytes;
        bool flushFirst;
    } cases[] = {
        {"a write within the buffer, flushed", small, true},
        {"a write within the buffer, closed", small, false},
        {"a write beyond the buffer", large, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vexa::test::LogCapture capture({"vexa.system.io.FileStream"});
        FileStream stream;
        ASSERT_TRUE(stream.open("/dev/full", OpenFileModeWrite));
        // Only the large write's result is checked: passing the buffer, it reaches /dev/full at
        // once and reports no bytes written.
        const int written = stream.write(c.bytes.data(), c.bytes.size());
        if (&c.bytes == &large) {
            EXPECT_LE(written, 0);
        }
        if (c.flushFirst) {
            EXPECT_FALSE(stream.flush());
            // The stream stays failed: what follows cannot land after a gap.
            EXPECT_EQ(stream.write("z", 1), 0);
        }
        // In the unflushed small case, the close is the only place the loss can show. closeChecked
        // returns false in every case and still leaves the stream closed.
        EXPECT_FALSE(stream.closeChecked());
        EXPECT_FALSE(stream.isOpen());
        const std::vector<std::string> messages = capture.messages();
        // At least one warning is expected, and each must name the path.
        ASSERT_FALSE(messages.empty());
        for (const std::string& message : messages) {
            EXPECT_NE(message.find("/dev/full"), std::string::npos) << message;
        }
    }

    FileStream good;
    ASSERT_TRUE(good.open(path("good"), OpenFileModeWrite));
    EXPECT_EQ(good.write("ab", 2), 2);
    EXPECT_TRUE(good.flush());
    EXPECT_TRUE(good.closeChecked());
    EXPECT_TRUE(good.closeChecked()) << "a closed stream has nothing left to lose";
    EXPECT_EQ(contentOf(path("good")), "ab");
}

// A refused write names the system's reason in its warning, as "error %08x".
TEST_F(FileStreamTest, ARefusedWriteLogsTheSystemsError) {
    const std::string large(1 << 20, 'y');
    const struct {
        const char* name;
        std::string file;
        uint64_t sizeLimit;  // 0: none
        int error;
    } cases[] = {
        {"a full disk", "/dev/full", 0, ENOSPC},
        {"a file size limit", path("limited"), 4096, EFBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vexa::test::LogCapture capture({"vexa.system.io.FileStream"});
        FileStream stream;
        ASSERT_TRUE(stream.open(c.file, OpenFileModeWrite));
        {
            // The limit lives in this inner scope, so it applies only around the write and is gone
            // before close. The unique_ptr lets the full-disk case go without one.
            std::unique_ptr<vexa::test::FileSizeLimit> limit;
            if (c.sizeLimit != 0) {
                limit = std::make_unique<vexa::test::FileSizeLimit>(c.sizeLimit);
            }
            // The megabyte passes the buffer, so the refusal comes from this write itself and it
            // returns 0 in both cases.
            EXPECT_EQ(stream.write(large.data(), large.size()), 0);
        }
        stream.close();
        char code[16];
        // Formats the errno the way the log does: eight zero-padded hex digits.
        std::snprintf(code, sizeof(code), "%08x", static_cast<unsigned>(c.error));
        const std::vector<std::string> messages = capture.messages();
        ASSERT_FALSE(messages.empty());
        // Only the first message is compared exactly.
        EXPECT_EQ(messages[0], "failed to write to file " + c.file + ", error " + code);
    }
}

TEST_F(FileStreamTest, WidePathOpensTheSameFile) {
    const std::string file = fileWith("wide", "xy");
    FileStream stream;
    // The wide-string overload opens the same file, and filename() gives back the narrow form.
    ASSERT_TRUE(stream.open(fs::path(file).wstring(), OpenFileModeRead));
    EXPECT_EQ(stream.filename(), file);
    EXPECT_EQ(stream.size(), 2);
}

TEST_F(FileStreamTest, MemoryWriteStreamSavesItsWrittenBytes) {
    // 64 bytes of room, but writeToFile saves only the 7 written.
    MemoryWriteStream memory(64);
    memory.exactWrite("payload", 7);
    memory.writeToFile(path("saved"));
    EXPECT_EQ(contentOf(path("saved")), "payload");
}

TEST_F(FileStreamTest, MemoryWriteStreamLogsBytesAFullDiskRefused) {
    MemoryWriteStream memory(64);
    memory.exactWrite("payload", 7);
    vexa::test::LogCapture capture({"vexa.system.io.MemoryWriteStream"});
    // Seven bytes fit within a file buffer, so only a single message naming the device is checked
    // here, with no error code.
    memory.writeToFile("/dev/full");
    const std::vector<std::string> messages = capture.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("/dev/full"), std::string::npos) << messages[0];
}

// More than the file buffer holds: the refusal shows at the write, with the system's error.
TEST_F(FileStreamTest, MemoryWriteStreamLogsTheSystemsErrorOfARefusedWrite) {
    const std::string large(1 << 20, 'y');
    // Sized to hold the megabyte exactly, so all of it is written bytes.
    MemoryWriteStream memory(large.size());
    memory.exactWrite(large.data(), large.size());
    vexa::test::LogCapture capture({"vexa.system.io.MemoryWriteStream"});
    memory.writeToFile("/dev/full");
    const std::vector<std::string> messages = capture.messages();
    ASSERT_FALSE(messages.empty());
    char code[16];
    std::snprintf(code, sizeof(code), "%08x", static_cast<unsigned>(ENOSPC));
    // This logger's format differs from FileStream's: "with error: " comes before the code.
    EXPECT_EQ(messages[0], std::string("failed to write to file /dev/full with error: ") + code);
}

}  // namespace
}  // namespace vexa::system::io
