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

private:
    bool createParentPath_();
    bool createAesKey_();
    // False when the block could not be written whole.
    bool encryptMessage_(const std::string& piece);
    void recoverFromFailedWrite_(bool recordStarted);
    void rolloverFiles_();
    void openFile_(const char* mode);
    // Opens the file again after rotation or a failed reopen, making its folder if it is gone.
    void reopenFile_(const char* mode);
    bool retryReopen_();

    std::string fileName_;
    FILE* file_ = nullptr;
    uint64_t maxFileSize_;
    uint16_t maxBackupIndex_;
    std::unique_ptr<detail::LogFileCipher> aesKey_;
    std::size_t blockLength_ = 256;
    std::string pendingText_;
    bool encrypt_;
    bool rotate_;
    // Set when a reopen failed; the open is retried on later records, at most once a second.
    bool reopenFailed_ = false;
    std::chrono::steady_clock::time_point lastReopen_;
    // Set when a failed write left part of a record at the end of the file.
    bool startOnNewLine_ = false;
};

}  // namespace vexa::system::util
