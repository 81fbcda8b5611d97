#include "system/util/file_log_appender.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <boost/make_shared.hpp>

#include "system/util/detail/log_file_cipher.h"
#include "system/util/file_utils.h"
#include "system/util/log_manager.h"
#include "system/util/log_scope.h"
#include "system/util/string_utils.h"

static vexa::system::util::LogScope s_logger("vexa.system.util.log");

namespace vexa::system::util {

namespace {

// One "megabyte" of the configured size limit; existing configurations count in these units.
const uint64_t kBytesPerMegabyte = 1024000;
const uint64_t kWideNameSizeLimit = 1024000;
// Longer encrypted-record headers are cut to 254 characters.
const std::size_t kEncryptedHeaderBuffer = 255;
// While a file cannot be reopened (its folder removed, the disk gone), records are dropped and
// the open is tried again no more often than this.
const std::chrono::seconds kReopenInterval{1};

std::string backup_name(const std::string& fileName, int index) {
    return fileName + "." + to_string(index);
}

// The file utilities let the file-system layer's exceptions through; an appender never throws
// on I/O trouble, so each call counts as failed instead.
template <typename Operation>
bool quietly(Operation operation) {
    try {
        return operation();
    } catch (const std::exception&) {
        return false;
    }
}

// Makes the folder of `fileName` with its missing ancestors. Quiet, because appenders do not log
// while they write a record.
bool make_parent_path(const std::string& fileName) {
    const std::string parent = get_parent_path(fileName);
    // A bare file name lives in the working directory, which needs no creating.
    return parent.empty() || quietly([&] { return dir_exists(parent); }) ||
           quietly([&] { return dir_create(parent, true); });
}

std::string narrow_name(const std::wstring& name) {
    try {
        return boost::filesystem::path(name).string();
    } catch (const std::exception&) {
        std::string utf8;
        wcs_to_utf8(utf8, name);
        return utf8;
    }
}

}  // namespace

FileLogAppender::FileLogAppender(const std::string& filename, LogLevel level, bool append,
                                 unsigned short maxFileSizeMB, unsigned short maxBackupIndex,
                                 bool encrypt)
    : LogAppender(level),
      fileName_(filename),
      maxFileSize_(maxFileSizeMB * kBytesPerMegabyte),
      maxBackupIndex_(maxBackupIndex),
      blockLength_(detail::LogFileCipher::kBlockLength),
      encrypt_(encrypt),
      rotate_(true) {
    if (!createParentPath_()) {
        return;
    }
    if (encrypt_) {
        // The key comes first so that an appender unable to write a readable file leaves the
        // existing logs where they are instead of rotating them away.
        if (!createAesKey_()) {
            s_logger.warn_out(
                "Failed to make the key of encrypted log file %s ; no records are written",
                fileName_.c_str());
            return;
        }
        rolloverFiles_();
        openFile_("wb");
    } else {
        if (!append) {
            rolloverFiles_();
        }
        openFile_("a");
    }
    if (file_ == nullptr) {
        s_logger.warn_out("Failed to open log file %s for append", fileName_.c_str());
    }
}

FileLogAppender::FileLogAppender(const std::wstring& filename, LogLevel level,
                                 bool writeByteOrderMark)
    : LogAppender(level),
      fileName_(narrow_name(filename)),
      maxFileSize_(kWideNameSizeLimit),
      maxBackupIndex_(0),
      blockLength_(detail::LogFileCipher::kBlockLength),
      encrypt_(false),
      rotate_(false) {
    if (!createParentPath_()) {
        return;
    }
    file_ = file_open(filename, L"w+");
    if (file_ == nullptr) {
        s_logger.warn_out("Failed to open log file %s for append", fileName_.c_str());
        return;
    }
    std::fseek(file_, 0, SEEK_END);
    if (writeByteOrderMark) {
        static const unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
        std::fwrite(kByteOrderMark, 1, sizeof(kByteOrderMark), file_);
        std::fflush(file_);
    }
}

FileLogAppender::~FileLogAppender() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void FileLogAppender::append_(const boost::shared_ptr<const LogData>& record) {
    if (file_ == nullptr && !retryReopen_()) {
        return;
    }
    const char* tag = log_level_tag(record->getLogLevel());
    if (encrypt_) {
        char header[kEncryptedHeaderBuffer];
        std::snprintf(header, sizeof(header), "[%s] [%s] [%s] ", record->getTime().c_str(),
                      record->getSource().c_str(), tag);
        pendingText_.append(header).append(record->getMessage()).push_back('\n');
        for (std::size_t offset = 0; offset < pendingText_.size(); offset += blockLength_) {
            encryptMessage_(pendingText_.substr(offset, blockLength_));
        }
        pendingText_.clear();
    } else {
        std::fprintf(file_, "[%s] [%s] [%s] %s\n", record->getTime().c_str(),
                     record->getSource().c_str(), tag, record->getMessage().c_str());
        std::fflush(file_);
    }
    if (rotate_) {
        // A file that can no longer be measured (deleted underneath us) is rotated as well, so
        // the appender goes back to writing a file that exists. This runs after every record, so
        // the size comes from one stat by name rather than an open, seek and close.
        struct stat info;
        const int64_t size =
            ::stat(fileName_.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
        if (size < 0 || static_cast<uint64_t>(size) >= maxFileSize_) {
            rolloverFiles_();
            reopenFile_(encrypt_ ? "wb" : "w");
        }
    }
}

bool FileLogAppender::createParentPath_() {
    if (make_parent_path(fileName_)) {
        return true;
    }
    s_logger.warn_out("Failed to create log file path %s .", get_parent_path(fileName_).c_str());
    return false;
}

bool FileLogAppender::createAesKey_() {
    auto key = std::make_unique<detail::LogFileCipher>();
    if (!key->makeKey(detail::log_public_key_pem())) {
        return false;
    }
    aesKey_ = std::move(key);
    return true;
}

void FileLogAppender::encryptMessage_(const std::string& piece) {
    unsigned char plain[detail::LogFileCipher::kBlockLength] = {};
    unsigned char encrypted[detail::LogFileCipher::kBlockLength];
    std::memcpy(plain, piece.data(), std::min(piece.size(), sizeof(plain)));
    if (aesKey_->encryptBlock(plain, encrypted)) {
        std::fwrite(encrypted, 1, sizeof(encrypted), file_);
        std::fflush(file_);
    }
}

void FileLogAppender::rolloverFiles_() {
    if (maxBackupIndex_ >= 1) {
        for (int i = maxBackupIndex_; i >= 1; --i) {
            const std::string backup = backup_name(fileName_, i);
            if (!quietly([&] { return file_exists(backup); })) {
                continue;
            }
            if (i == maxBackupIndex_) {
                quietly([&] { return file_del(backup); });
            } else {
                quietly([&] { return file_move(backup, backup_name(fileName_, i + 1)); });
            }
        }
    }
    // Reset, not left dangling: when reopening fails the appender must see that it has no file.
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (maxBackupIndex_ >= 1) {
        quietly([&] { return file_move(fileName_, backup_name(fileName_, 1)); });
    } else {
        quietly([&] { return file_del(fileName_); });
    }
}

void FileLogAppender::openFile_(const char* mode) {
    file_ = std::fopen(fileName_.c_str(), mode);
    // Every encrypted file carries its own key block: after rotation has deleted the first file
    // of a series, the remaining files are still readable.
    if (file_ != nullptr && encrypt_) {
        const std::vector<unsigned char>& keyBlock = aesKey_->keyBlock();
        std::fwrite(keyBlock.data(), 1, keyBlock.size(), file_);
        std::fflush(file_);
    }
}

void FileLogAppender::reopenFile_(const char* mode) {
    make_parent_path(fileName_);
    openFile_(mode);
    reopenFailed_ = file_ == nullptr;
    lastReopen_ = std::chrono::steady_clock::now();
}

bool FileLogAppender::retryReopen_() {
    // An appender that never had a file (no folder or key at construction) stays without one.
    if (!reopenFailed_ || std::chrono::steady_clock::now() - lastReopen_ < kReopenInterval) {
        return false;
    }
    if (encrypt_) {
        // A new encrypted file starts with its key block; a file found in its place is kept as
        // a backup rather than appended to under another key.
        rolloverFiles_();
        reopenFile_("wb");
    } else {
        reopenFile_("a");
    }
    return file_ != nullptr;
}

void LogManager::addFileAppender(const std::string& filename) {
    addAppender(boost::make_shared<FileLogAppender>(filename, debug, true, 1, 5, false));
}

}  // namespace vexa::system::util
