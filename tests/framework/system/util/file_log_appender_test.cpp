#include "system/util/file_log_appender.h"

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "framework/system/util/log_test_appenders.h"
#include "support/temp_dir.h"
#include "system/util/detail/log_file_cipher.h"
#include "system/util/log_manager.h"

namespace vexa::system::util {
namespace {

namespace fs = boost::filesystem;

using vexa::test::read_file;
using vexa::test::write_file;

std::string line_of(const LogData& record) {
    return "[" + record.getTime() + "] [" + record.getSource() + "] [" +
           log_level_tag(record.getLogLevel()) + "] " + record.getMessage() + "\n";
}

boost::shared_ptr<const LogData> record_of(const std::string& source, LogLevel level,
                                           const std::string& message) {
    return boost::make_shared<const LogData>(source, level, message);
}

// A record whose line ("[time] [source] [INFO] message\n") is exactly `lineLength` bytes long.
boost::shared_ptr<const LogData> record_with_line_length(std::size_t lineLength) {
    const std::string source = "vexa.file";
    const std::size_t header = std::string("[2000-01-01T00:00:00.000] [] [INFO] ").size();
    return record_of(source, info, std::string(lineLength - header - source.size() - 1, 'x'));
}

class FileLogAppenderTest : public ::testing::Test {
protected:
    // Empties the directory between the cases of a table.
    void resetDir() { temp_.clear(); }

    std::string backup(int index) const { return path_ + "." + std::to_string(index); }

    vexa::test::TempDir temp_{"file_log_appender"};
    std::string dir_ = temp_.path();
    std::string path_ = temp_.path("app.log");
};

TEST_F(FileLogAppenderTest, PlainLinesCarryTimeSourceTagAndMessage) {
    const struct {
        int level;
        const char* tag;
    } cases[] = {{0, "DBUG"}, {1, "INFO"}, {2, "WARN"}, {3, "ERRO"}, {4, "FATL"}, {9, "DBUG"}};
    FileLogAppender appender(path_, debug, true, 1, 5, false);
    ASSERT_TRUE(appender.isAvailable());
    std::string expected;
    for (const auto& c : cases) {
        auto record = record_of("vexa.file", static_cast<LogLevel>(c.level), "message");
        appender.append(record);
        expected += "[" + record->getTime() + "] [vexa.file] [" + c.tag + "] message\n";
    }
    EXPECT_EQ(read_file(path_), expected);
}

TEST_F(FileLogAppenderTest, ZeroSizeLimitRotatesAfterEveryRecordKeepingNBackups) {
    for (unsigned short maxBackupIndex : {0, 2}) {
        resetDir();
        std::vector<boost::shared_ptr<const LogData>> records;
        {
            FileLogAppender appender(path_, debug, true, 0, maxBackupIndex, false);
            for (int i = 1; i <= 4; ++i) {
                records.push_back(record_of("vexa.file", info, "record " + std::to_string(i)));
                appender.append(records.back());
            }
        }
        EXPECT_TRUE(fs::exists(path_));
        EXPECT_EQ(read_file(path_), "") << "N=" << maxBackupIndex;
        for (int i = 1; i <= maxBackupIndex; ++i) {
            EXPECT_EQ(read_file(backup(i)), line_of(*records[4 - i])) << "backup " << i;
        }
        EXPECT_FALSE(fs::exists(backup(maxBackupIndex + 1))) << "N=" << maxBackupIndex;
    }
}

TEST_F(FileLogAppenderTest, RotatesOnceTheFileReachesTheLimitOfOneMegabyte) {
    // One configured megabyte is 1,024,000 bytes; reaching it exactly is enough.
    const struct {
        std::size_t lineLength;
        bool rotated;
    } cases[] = {{1023999, false}, {1024000, true}};
    for (const auto& c : cases) {
        resetDir();
        FileLogAppender appender(path_, debug, true, 1, 5, false);
        appender.append(record_with_line_length(c.lineLength));
        EXPECT_EQ(fs::exists(backup(1)), c.rotated) << c.lineLength;
        EXPECT_EQ(fs::file_size(c.rotated ? backup(1) : path_), c.lineLength);
    }
}

TEST_F(FileLogAppenderTest, SixthRotationDropsTheOldestOfFiveBackups) {
    FileLogAppender appender(path_, debug, true, 0, 5, false);
    std::vector<boost::shared_ptr<const LogData>> records;
    for (int i = 1; i <= 6; ++i) {
        records.push_back(record_of("vexa.file", info, "record " + std::to_string(i)));
        appender.append(records.back());
    }
    EXPECT_EQ(read_file(backup(5)), line_of(*records[1]));
    EXPECT_EQ(read_file(backup(1)), line_of(*records[5]));
    EXPECT_FALSE(fs::exists(backup(6)));
}

TEST_F(FileLogAppenderTest, AppendFlagDecidesWhetherAnExistingFileIsKept) {
    for (bool append : {true, false}) {
        resetDir();
        write_file(path_, "old\n");
        auto record = record_of("vexa.file", info, "new");
        {
            FileLogAppender appender(path_, debug, append, 1, 2, false);
            appender.append(record);
        }
        if (append) {
            EXPECT_EQ(read_file(path_), "old\n" + line_of(*record));
            EXPECT_FALSE(fs::exists(backup(1)));
        } else {
            EXPECT_EQ(read_file(path_), line_of(*record));
            EXPECT_EQ(read_file(backup(1)), "old\n");
        }
    }
}

TEST_F(FileLogAppenderTest, CreatesMissingDirectoriesAndFailsQuietlyWhenItCannot) {
    const std::string nested = dir_ + "/a/b/c/app.log";
    FileLogAppender created(nested, debug, true, 1, 5, false);
    EXPECT_TRUE(created.isAvailable());
    EXPECT_TRUE(fs::is_regular_file(nested));

    write_file(dir_ + "/plainfile", "x");
    FileLogAppender blocked(dir_ + "/plainfile/sub/app.log", debug, true, 1, 5, false);
    EXPECT_FALSE(blocked.isAvailable());
    blocked.append(record_of("vexa.file", error, "ignored"));
    EXPECT_EQ(read_file(dir_ + "/plainfile"), "x");
}

TEST_F(FileLogAppenderTest, BareFileNameOpensInTheWorkingDirectory) {
    const fs::path previous = fs::current_path();
    fs::current_path(dir_);
    {
        FileLogAppender appender("bare.log", debug, true, 1, 5, false);
        EXPECT_TRUE(appender.isAvailable());
        appender.append(record_of("vexa.file", info, "here"));
    }
    fs::current_path(previous);
    EXPECT_NE(read_file(dir_ + "/bare.log").find("here"), std::string::npos);
}

TEST_F(FileLogAppenderTest, WideNameTruncatesWritesTheOptionalMarkAndNeverRotates) {
    for (bool writeByteOrderMark : {true, false}) {
        resetDir();
        write_file(path_, "previous content\n");
        const std::wstring widePath(path_.begin(), path_.end());
        // Two records together pass the 1,024,000-byte limit that would rotate a narrow file.
        auto first = record_with_line_length(600000);
        auto second = record_with_line_length(600000);
        {
            FileLogAppender appender(widePath, debug, writeByteOrderMark);
            ASSERT_TRUE(appender.isAvailable());
            appender.append(first);
            appender.append(second);
        }
        const std::string mark = writeByteOrderMark ? "\xEF\xBB\xBF" : "";
        EXPECT_TRUE(read_file(path_) == mark + line_of(*first) + line_of(*second))
            << "mark " << writeByteOrderMark;
        EXPECT_FALSE(fs::exists(backup(1)));
    }
}

TEST_F(FileLogAppenderTest, AddFileAppenderWritesThroughTheManagerWorker) {
    LogManager manager;
    manager.addFileAppender(path_);
    manager.append("vexa.file", info, "through the worker");
    manager.stopAppending();
    const std::string text = read_file(path_);
    EXPECT_EQ(text.substr(text.find("] [")), "] [vexa.file] [INFO] through the worker\n");
}

// Reads the file at the end of every batch the worker hands it (it is listed after the file
// appender, whose batch has ended by then) and notes whether it held every record so far.
class FlushProbe : public LogAppender {
public:
    explicit FlushProbe(std::string path) : LogAppender(debug), path_(std::move(path)) {}

    std::vector<std::pair<std::size_t, std::size_t>> batchEnds;  // (records so far, lines)

protected:
    void append_(const boost::shared_ptr<const LogData>&) override { ++records_; }
    void endBatch_() override {
        const std::string text = read_file(path_);
        batchEnds.emplace_back(records_, std::count(text.begin(), text.end(), '\n'));
    }

private:
    std::string path_;
    std::size_t records_ = 0;
};

// The cases where the manager's worker writes the file while the test thread logs.
using FileLogAppenderConcurrencyTest = FileLogAppenderTest;

// A plain file promises that every record is flushed; the worker writes a batch's lines
// together, and each batch must be in the file before the worker takes the next one.
TEST_F(FileLogAppenderConcurrencyTest, EveryBatchIsInTheFileBeforeTheWorkerTakesTheNext) {
    LogManager manager;
    auto blocking = boost::make_shared<log_test::BlockingAppender>();
    auto probe = boost::make_shared<FlushProbe>(path_);
    manager.addAppender(blocking);
    manager.addAppender(boost::make_shared<FileLogAppender>(path_, debug, true, 1, 5, false));
    manager.addAppender(probe);
    manager.append("vexa.file", info, "0");
    ASSERT_TRUE(blocking->waitUntilHolding());
    const int kRecords = 500;
    for (int i = 1; i <= kRecords; ++i) {
        manager.append("vexa.file", info, std::to_string(i));
    }
    blocking->release();
    manager.stopAppending();

    ASSERT_GE(probe->batchEnds.size(), 2u);
    for (const auto& [records, lines] : probe->batchEnds) {
        EXPECT_EQ(lines, records) << "lines in the file at the end of a batch";
    }
    std::vector<std::string> expected;
    for (int i = 0; i <= kRecords; ++i) {
        expected.push_back("] [vexa.file] [INFO] " + std::to_string(i));
    }
    std::istringstream lines(read_file(path_));
    std::vector<std::string> written;
    for (std::string line; std::getline(lines, line);) {
        written.push_back(line.substr(line.find("] [")));
    }
    EXPECT_EQ(written, expected);
}

// The size that decides rotation is counted, not measured per record; records that arrive in one
// batch still rotate where each record's own size check would have rotated them.
TEST_F(FileLogAppenderConcurrencyTest, RotationInsideABatchHappensAtTheSameSizes) {
    LogManager manager;
    auto blocking = boost::make_shared<log_test::BlockingAppender>();
    auto file = boost::make_shared<FileLogAppender>(path_, debug, true, 1, 5, false);
    // The record that holds the worker stays out of the file.
    file->excludeSources().push_back("vexa.gate");
    manager.addAppender(blocking);
    manager.addAppender(file);
    manager.append("vexa.gate", info, "held");
    ASSERT_TRUE(blocking->waitUntilHolding());
    // 400,000-byte lines: the third passes 1,024,000 bytes, so records 1-3 end in backup 1.
    const std::size_t header = std::string("[2000-01-01T00:00:00.000] [vexa.file] [INFO] ").size();
    for (int i = 0; i < 5; ++i) {
        manager.append("vexa.file", info,
                       std::string(400000 - header - 1, static_cast<char>('a' + i)));
    }
    blocking->release();
    manager.stopAppending();

    const auto lines_of = [header](const std::string& text) {
        std::vector<char> letters;
        for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
            letters.push_back(text[at + header]);
            EXPECT_EQ(text.find('\n', at) - at + 1, 400000u);
        }
        return letters;
    };
    EXPECT_EQ(lines_of(read_file(backup(1))), (std::vector<char>{'a', 'b', 'c'}));
    EXPECT_EQ(lines_of(read_file(path_)), (std::vector<char>{'d', 'e'}));
    EXPECT_FALSE(fs::exists(backup(2)));
}

// Someone else truncating the file or writing to it changes its size behind the appender's
// count; rotation still goes by the real size.
TEST_F(FileLogAppenderTest, RotationFollowsAFileTruncatedOrGrownByOthers) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> meddle;
        std::size_t nextLine;
        bool rotated;
    } cases[] = {
        // 600,000 + 600,000 would pass the limit, but the file holds only the second line.
        {"truncated", [](const std::string& path) { fs::resize_file(path, 0); }, 600000, false},
        // 600,000 + 500,000 from another writer + 100 passes it.
        {"grown",
         [](const std::string& path) {
             std::ofstream(path, std::ios::app) << std::string(499999, 'o') << '\n';
         },
         100, true},
    };
    for (const auto& c : cases) {
        resetDir();
        FileLogAppender appender(path_, debug, true, 1, 5, false);
        appender.append(record_with_line_length(600000));
        c.meddle(path_);
        appender.append(record_with_line_length(c.nextLine));
        EXPECT_EQ(fs::exists(backup(1)), c.rotated) << c.what;
        if (!c.rotated) {
            EXPECT_EQ(fs::file_size(path_), c.nextLine) << c.what;
            // The count now starts from the truncated size: this one passes the limit.
            appender.append(record_with_line_length(500000));
            EXPECT_TRUE(fs::exists(backup(1))) << c.what;
            EXPECT_EQ(fs::file_size(backup(1)), c.nextLine + 500000) << c.what;
        }
    }
}

// The record written to a file whose folder was removed is lost with it; the file opened again
// after it makes the folder again, so the records after it are kept.
TEST_F(FileLogAppenderTest, RemovedFolderIsMadeAgainWhenTheFileIsReopened) {
    const std::string folder = dir_ + "/logs";
    const std::string file = folder + "/app.log";
    FileLogAppender appender(file, debug, true, 1, 5, false);
    appender.append(record_of("vexa.file", info, "before"));

    fs::remove_all(folder);
    appender.append(record_of("vexa.file", info, "lost with the folder"));
    auto after = record_of("vexa.file", info, "after");
    appender.append(after);

    EXPECT_TRUE(appender.isAvailable());
    EXPECT_EQ(read_file(file), line_of(*after));
}

// While the folder cannot be made, records are dropped; the open is tried again at most once a
// second, so a record logged a second after the obstacle is gone is written.
TEST_F(FileLogAppenderTest, FailedReopenIsRetriedOnALaterRecord) {
    const std::string folder = dir_ + "/logs";
    const std::string file = folder + "/app.log";
    FileLogAppender appender(file, debug, true, 1, 5, false);
    appender.append(record_of("vexa.file", info, "before"));

    fs::remove_all(folder);
    write_file(folder, "a file where the folder was");
    appender.append(record_of("vexa.file", info, "lost with the folder"));
    const auto failed = std::chrono::steady_clock::now();
    ASSERT_FALSE(appender.isAvailable());
    fs::remove(folder);

    // The retry interval itself is what is tested here.
    std::this_thread::sleep_until(failed + std::chrono::milliseconds(1050));
    auto after = record_of("vexa.file", info, "after");
    appender.append(after);

    EXPECT_TRUE(appender.isAvailable());
    EXPECT_EQ(read_file(file), line_of(*after));
}

// Lowers the process's file size limit until destroyed: writes past it fail or come out short,
// as on a full disk, and can go on once it is lifted.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uintmax_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous_;
        lowered.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// How many bytes of a record the full disk lets through: a cut record or none of it.
const std::size_t kBytesLetThrough[] = {20, 0};

TEST_F(FileLogAppenderTest, RecordAfterACutOneStartsOnANewLine) {
    for (std::size_t letThrough : kBytesLetThrough) {
        resetDir();
        FileLogAppender appender(path_, debug, true, 1, 5, false);
        auto before = record_of("vexa.file", info, "before");
        auto cut = record_of("vexa.file", info, "cut by the full disk");
        auto after = record_of("vexa.file", info, "after");
        appender.append(before);
        {
            FileSizeLimit limit(fs::file_size(path_) + letThrough);
            appender.append(cut);
        }
        appender.append(after);

        const std::string cutPart = line_of(*cut).substr(0, letThrough);
        EXPECT_EQ(read_file(path_),
                  line_of(*before) + cutPart + (cutPart.empty() ? "" : "\n") + line_of(*after))
            << letThrough << " bytes let through";
    }
}

// Encrypted files are checked the way their reader sees them: with the private half of a key
// pair made for the test, whose public half the appenders are given.
class EncryptedFileLogAppenderTest : public FileLogAppenderTest {
protected:
    static void SetUpTestSuite() {
        key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048));
        ASSERT_NE(key_, nullptr);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key_);
        char* data = nullptr;
        long length = BIO_get_mem_data(bio, &data);
        publicPem_ = new std::string(data, static_cast<std::size_t>(length));
        BIO_free(bio);
    }
    static void TearDownTestSuite() {
        EVP_PKEY_free(key_);
        delete publicPem_;
    }
    void SetUp() override {
        FileLogAppenderTest::SetUp();
        detail::set_log_public_key_pem(*publicPem_);
    }
    void TearDown() override {
        detail::set_log_public_key_pem("");
        FileLogAppenderTest::TearDown();
    }

    static std::size_t modulusSize() { return static_cast<std::size_t>(EVP_PKEY_get_size(key_)); }

    // The decrypted key block of a file; the AES key is its first 32 bytes.
    static std::string decryptKeyBlock(const std::string& file) {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
            EVP_PKEY_CTX_new(key_, nullptr), &EVP_PKEY_CTX_free);
        EXPECT_GT(EVP_PKEY_decrypt_init(ctx.get()), 0);
        EXPECT_GT(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING), 0);
        std::string plain(modulusSize(), '\0');
        std::size_t length = plain.size();
        EXPECT_GT(
            EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(&plain[0]), &length,
                             reinterpret_cast<const unsigned char*>(file.data()), modulusSize()),
            0);
        plain.resize(length);
        // Raw RSA drops leading zero bytes; the block starts with a letter, so there are none.
        return plain;
    }

    // The record text of a file: every 256-byte block decrypted on its own, zero padding dropped.
    static std::string decryptRecords(const std::string& file) {
        const std::string keyBlock = decryptKeyBlock(file);
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
        const unsigned char iv[16] = {};
        std::string text;
        for (std::size_t offset = modulusSize(); offset + 256 <= file.size(); offset += 256) {
            unsigned char block[256];
            int length = 0;
            EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                               reinterpret_cast<const unsigned char*>(keyBlock.data()), iv);
            EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
            EVP_DecryptUpdate(ctx.get(), block, &length,
                              reinterpret_cast<const unsigned char*>(file.data() + offset), 256);
            std::string plain(reinterpret_cast<char*>(block), 256);
            text += plain.substr(0, plain.find_last_not_of('\0') + 1);
        }
        return text;
    }

    static EVP_PKEY* key_;
    static std::string* publicPem_;
};

EVP_PKEY* EncryptedFileLogAppenderTest::key_ = nullptr;
std::string* EncryptedFileLogAppenderTest::publicPem_ = nullptr;

TEST_F(EncryptedFileLogAppenderTest, EveryRotatedFileDecryptsWithItsOwnKeyBlock) {
    const std::string longSource(300, 's');
    const std::size_t header = std::string("[2000-01-01T00:00:00.000] [vexa.file] [INFO] ").size();
    const struct {
        std::string source;
        std::size_t messageLength;
        std::size_t blocks;
    } cases[] = {
        {"vexa.file", 300 - header - 1, 2},  // 300 bytes of plain text
        {"vexa.file", 256 - header - 1, 1},  // exactly one block, no padding
        {"vexa.file", 150 - header - 1, 1},
        {longSource, 10, 2},  // header cut to 254 characters, then 10 + newline
    };
    const int count = static_cast<int>(std::size(cases));
    std::vector<std::string> expected;
    {
        FileLogAppender appender(path_, debug, true, 0, count, true);
        ASSERT_TRUE(appender.isAvailable());
        for (const auto& c : cases) {
            auto record = record_of(c.source, info, std::string(c.messageLength, 'm'));
            appender.append(record);
            std::string line = line_of(*record);
            if (c.source == longSource) {
                line = line.substr(0, 254) + record->getMessage() + "\n";
            }
            expected.push_back(line);
        }
    }
    // Newest first: backup 1 holds the last record, backup `count` the first.
    for (int i = 0; i < count; ++i) {
        const std::string file = read_file(backup(count - i));
        EXPECT_EQ(file.size(), modulusSize() + cases[i].blocks * 256) << "record " << i;
        EXPECT_EQ(decryptRecords(file), expected[i]) << "record " << i;
    }
    // The file reopened after the last rotation starts with a key block too.
    EXPECT_EQ(read_file(path_).size(), modulusSize());
    EXPECT_EQ(decryptKeyBlock(read_file(path_)), decryptKeyBlock(read_file(backup(1))));
}

TEST_F(EncryptedFileLogAppenderTest, KeyBlockHoldsSixteenCharactersAndRandomKeyBytes) {
    FileLogAppender appender(path_, debug, true, 1, 5, true);
    const std::string keyBlock = decryptKeyBlock(read_file(path_));
    ASSERT_EQ(keyBlock.size(), modulusSize());
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(keyBlock[i]))) << i;
    }
    // The second half of the AES key comes from the kernel as well, not from a fixed fill.
    EXPECT_NE(keyBlock.substr(16, 16), std::string(16, '\0'));
    FileLogAppender other(dir_ + "/other.log", debug, true, 1, 5, true);
    EXPECT_NE(decryptKeyBlock(read_file(dir_ + "/other.log")).substr(16, 16),
              keyBlock.substr(16, 16));
}

TEST_F(EncryptedFileLogAppenderTest, StartsANewFileAndKeepsRecordsInWholeBlocks) {
    write_file(path_, "earlier log");
    auto first = record_of("vexa.file", warn, std::string(100, 'a'));
    auto second = record_of("vexa.file", error, std::string(100, 'b'));
    {
        FileLogAppender appender(path_, debug, true, 1, 5, true);
        appender.append(first);
        appender.append(second);
    }
    EXPECT_EQ(read_file(backup(1)), "earlier log");
    const std::string file = read_file(path_);
    EXPECT_EQ(file.size(), modulusSize() + 2 * 256);
    EXPECT_EQ(decryptRecords(file), line_of(*first) + line_of(*second));
}

// The cut block is removed, so the file stays in whole blocks and every later record decrypts.
TEST_F(EncryptedFileLogAppenderTest, RecordAfterACutOneStartsOnANewLineInAWholeBlock) {
    const struct {
        std::size_t letThrough;
        std::size_t wholeBlocks;
    } cases[] = {{256 + 44, 1}, {0, 0}};
    for (const auto& c : cases) {
        resetDir();
        FileLogAppender appender(path_, debug, true, 1, 5, true);
        auto before = record_of("vexa.file", info, "before");
        auto cut = record_of("vexa.file", info, std::string(400, 'c'));
        auto after = record_of("vexa.file", info, "after");
        appender.append(before);
        {
            FileSizeLimit limit(fs::file_size(path_) + c.letThrough);
            appender.append(cut);
        }
        appender.append(after);

        const std::string cutPart = line_of(*cut).substr(0, c.wholeBlocks * 256);
        const std::string file = read_file(path_);
        EXPECT_EQ((file.size() - modulusSize()) % 256, 0u) << c.letThrough;
        EXPECT_EQ(decryptRecords(file),
                  line_of(*before) + cutPart + (cutPart.empty() ? "" : "\n") + line_of(*after))
            << c.letThrough << " bytes let through";
    }
}

TEST_F(EncryptedFileLogAppenderTest, FileWhoseKeyBlockIsCutIsGivenUp) {
    {
        FileSizeLimit limit(100);
        FileLogAppender appender(path_, debug, true, 1, 5, true);
        EXPECT_FALSE(appender.isAvailable());
    }
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(EncryptedFileLogAppenderTest, BuiltInPublicKeyWrapsA4096BitKeyBlock) {
    detail::set_log_public_key_pem("");
    FileLogAppender appender(path_, debug, true, 1, 5, true);
    EXPECT_TRUE(appender.isAvailable());
    EXPECT_EQ(fs::file_size(path_), 512u);
}

TEST_F(EncryptedFileLogAppenderTest, UnreadablePublicKeyWritesNoRecords) {
    detail::set_log_public_key_pem(
        "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n");
    write_file(path_, "earlier log");
    FileLogAppender appender(path_, debug, true, 1, 5, true);
    appender.append(record_of("vexa.file", error, "secret"));

    EXPECT_FALSE(appender.isAvailable());
    EXPECT_EQ(read_file(path_), "earlier log");
    EXPECT_FALSE(fs::exists(backup(1)));
}

}  // namespace
}  // namespace vexa::system::util
