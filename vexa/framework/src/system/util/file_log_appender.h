// Writes log records to a file, plain or encrypted, and rotates it by size into numbered backups
// (app.log.1, app.log.2, ...). Created by LogManager::addFileAppender and by log configurations.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "system/util/log_appender.h"

namespace vexa::system::util {

namespace detail {
class LogFileCipher;
}

class FileLogAppender : public LogAppender {
public:
    // The size limit is maxFileSizeMB x 1,024,000 bytes; an encrypted appender always starts a
    // new file (the old one is rotated away).
    FileLogAppender(const std::string& filename, LogLevel level, bool append,
                    unsigned short maxFileSizeMB, unsigned short maxBackupIndex, bool encrypt);
    // Truncates the file and never rotates it.
    FileLogAppender(const std::wstring& filename, LogLevel level, bool writeByteOrderMark);
    ~FileLogAppender() override;
    FileLogAppender(const FileLogAppender&) = delete;
    FileLogAppender& operator=(const FileLogAppender&) = delete;

    // False while no file is open: after a failed open at construction for good, after a failed
    // reopen until a later record finds the file openable again.
    bool isAvailable() const { return file_ != nullptr; }

protected:
    void append_(const boost::shared_ptr<const LogData>& record) override;
    // A plain file collects the lines of a batch in its stream buffer and writes and flushes them
    // at the end of the batch; an encrypted file is flushed block by block as before.
    void appendToBatch_(const boost::shared_ptr<const LogData>& record) override;
    void endBatch_() override;

private:
    void writePlain_(const LogData& record, const char* lineStart);
    void writeEncrypted_(const LogData& record, const char* lineStart);
    // Hands what the stream buffer holds to the file; false when the write failed.
    bool flush_();
    // After a record: rotates when the counted size reached the limit, and measures the file by
    // name again every so many records.
    void afterRecord_();
    // Measures the file by name: one removed is rotated (so the appender goes back to writing a
    // file that exists), one truncated or grown by others is counted from its real size.
    void checkSizeByName_();
    void rotate_();
    bool createParentPath_();
    bool createAesKey_();
    // False when the block could not be written whole.
    bool encryptMessage_(const std::string& piece);
    void recoverFromFailedWrite_(bool recordStarted);
    void rolloverFiles_();
    void openFile_(const char* mode);
    // Sets a file just opened up: its stream buffer, and its size as the counted size.
    void useOpenedFile_();
    // Opens the file again after rotation or a failed reopen, making its folder if it is gone.
    void reopenFile_(const char* mode);
    bool retryReopen_();

    std::string fileName_;
    // Declared before the file, so that it outlives the stream that uses it.
    std::unique_ptr<char[]> streamBuffer_;
    FILE* file_ = nullptr;
    uint64_t maxFileSize_;
    uint16_t maxBackupIndex_;
    std::unique_ptr<detail::LogFileCipher> aesKey_;
    std::size_t blockLength_ = 256;
    std::string pendingText_;
    bool encrypt_;
    bool rotation_;
    // Bytes in the file, counted from what the appender writes rather than asked for per record.
    uint64_t fileSize_ = 0;
    // Records written since the file was last measured by name.
    unsigned recordsSinceCheck_ = 0;
    // Set while the stream buffer may hold bytes not yet handed to the file.
    bool unflushed_ = false;
    // The line being written, kept to reuse its memory.
    std::string line_;
    // Set when a reopen failed; the open is retried on later records, at most once a second.
    bool reopenFailed_ = false;
    std::chrono::steady_clock::time_point lastReopen_;
    // Set when a failed write left part of a record at the end of the file.
    bool startOnNewLine_ = false;
};

}  // namespace vexa::system::util
