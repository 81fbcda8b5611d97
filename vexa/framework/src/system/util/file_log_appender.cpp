#include "system/util/file_log_appender.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "system/util/detail/log_file_cipher.h"
#include "system/util/file_utils.h"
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
// The size that decides rotation is counted from what the appender writes; the file is measured
// by name at the end of every batch and after this many records within one, so that a file
// truncated or removed by someone else is noticed.
const unsigned kRecordsPerSizeCheck = 1024;
// Stream buffer of a plain file: a batch of records mostly goes out in one write.
const std::size_t kStreamBuffer = 64 * 1024;

// Appends `text` as printf's "%s" would print it: up to its first zero byte.
void append_c_text(std::string& out, const std::string& text) {
    const void* zero = std::memchr(text.data(), '\0', text.size());
    out.append(text.data(),
               zero != nullptr ? static_cast<const char*>(zero) - text.data() : text.size());
}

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

// Whether the open file ends with a line feed (or is empty). Looked at through a descriptor of
// its own, because log files are opened for writing only.
bool ends_with_newline(int descriptor, off_t size) {
    if (size == 0) {
        return true;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    const int reader = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (reader < 0) {
        return false;
    }
    char last = 0;
    const bool newline = ::pread(reader, &last, 1, size - 1) == 1 && last == '\n';
    ::close(reader);
    return newline;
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
      rotation_(true) {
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
      rotation_(false) {
    if (!createParentPath_()) {
        return;
    }
    file_ = file_open(filename, L"w+");
    useOpenedFile_();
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
    appendToBatch_(record);
    endBatch_();
}

void FileLogAppender::appendToBatch_(const boost::shared_ptr<const LogData>& record) {
    if (file_ == nullptr && !retryReopen_()) {
        return;
    }
    const char* lineStart = startOnNewLine_ ? "\n" : "";
    startOnNewLine_ = false;
    if (encrypt_) {
        writeEncrypted_(*record, lineStart);
    } else {
        writePlain_(*record, lineStart);
    }
    afterRecord_();
}

// The promise of a plain file is that every record is flushed: the worker calls this before it
// takes further records from the queue, so a record never waits in the buffer for later ones.
void FileLogAppender::endBatch_() {
    if (file_ != nullptr && unflushed_ && !flush_()) {
        recoverFromFailedWrite_(true);
    }
    if (rotation_ && recordsSinceCheck_ > 0) {
        checkSizeByName_();
    }
}

void FileLogAppender::writePlain_(const LogData& record, const char* lineStart) {
    // The line as "%s[%s] [%s] [%s] %s\n" prints it: each text up to its first zero byte.
    line_.assign(lineStart);
    line_.push_back('[');
    append_c_text(line_, record.getTime());
    line_.append("] [");
    append_c_text(line_, record.getSource());
    line_.append("] [").append(log_level_tag(record.getLogLevel())).append("] ");
    append_c_text(line_, record.getMessage());
    line_.push_back('\n');
    // Unlocked: the stream is this appender's own, and records reach it on one thread only.
    if (::fwrite_unlocked(line_.data(), 1, line_.size(), file_) != line_.size()) {
        recoverFromFailedWrite_(true);
        return;
    }
    fileSize_ += line_.size();
    unflushed_ = true;
}

void FileLogAppender::writeEncrypted_(const LogData& record, const char* lineStart) {
    char header[kEncryptedHeaderBuffer];
    std::snprintf(header, sizeof(header), "[%s] [%s] [%s] ", record.getTime().c_str(),
                  record.getSource().c_str(), log_level_tag(record.getLogLevel()));
    pendingText_.append(lineStart).append(header).append(record.getMessage()).push_back('\n');
    for (std::size_t offset = 0; offset < pendingText_.size(); offset += blockLength_) {
        if (!encryptMessage_(pendingText_.substr(offset, blockLength_))) {
            recoverFromFailedWrite_(offset > 0);
            break;
        }
        fileSize_ += blockLength_;
    }
    pendingText_.clear();
}

bool FileLogAppender::flush_() {
    unflushed_ = false;
    return std::fflush(file_) == 0;
}

void FileLogAppender::afterRecord_() {
    if (!rotation_) {
        return;
    }
    // A count that reached the limit is confirmed by name before rotating: a file that someone
    // truncated meanwhile is not rotated early.
    if (++recordsSinceCheck_ >= kRecordsPerSizeCheck || fileSize_ >= maxFileSize_) {
        if (file_ != nullptr && unflushed_ && !flush_()) {
            recoverFromFailedWrite_(true);
        }
        checkSizeByName_();
    }
}

void FileLogAppender::checkSizeByName_() {
    recordsSinceCheck_ = 0;
    struct stat info;
    if (::stat(fileName_.c_str(), &info) != 0) {
        rotate_();
        return;
    }
    fileSize_ = static_cast<uint64_t>(info.st_size);
    if (fileSize_ >= maxFileSize_) {
        rotate_();
    }
}

void FileLogAppender::rotate_() {
    // Whatever is still buffered belongs to the file being rotated away.
    if (file_ != nullptr && unflushed_ && !flush_()) {
        recoverFromFailedWrite_(true);
    }
    rolloverFiles_();
    reopenFile_(encrypt_ ? "wb" : "w");
    recordsSinceCheck_ = 0;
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

bool FileLogAppender::encryptMessage_(const std::string& piece) {
    unsigned char plain[detail::LogFileCipher::kBlockLength] = {};
    unsigned char encrypted[detail::LogFileCipher::kBlockLength];
    std::memcpy(plain, piece.data(), std::min(piece.size(), sizeof(plain)));
    if (!aesKey_->encryptBlock(plain, encrypted)) {
        // Nothing was written, so the file stays in whole blocks.
        return true;
    }
    return std::fwrite(encrypted, 1, sizeof(encrypted), file_) == sizeof(encrypted) &&
           std::fflush(file_) == 0;
}

// A full disk cut a write short. What the C library still holds of the record is dropped, so it
// cannot come out later inside another record, and the next record starts on a new line. An
// encrypted file also loses the cut block: a reader takes the file in whole blocks after the key
// block, so a part block would garble every record after it.
void FileLogAppender::recoverFromFailedWrite_(bool recordStarted) {
    ::__fpurge(file_);
    std::clearerr(file_);
    const int descriptor = ::fileno(file_);
    struct stat info;
    unflushed_ = false;
    if (::fstat(descriptor, &info) != 0) {
        startOnNewLine_ = true;
        return;
    }
    // The counted size follows what actually reached the file.
    fileSize_ = static_cast<uint64_t>(info.st_size);
    if (encrypt_) {
        const off_t keyBlock = static_cast<off_t>(aesKey_->keyBlock().size());
        const off_t block = static_cast<off_t>(blockLength_);
        if (info.st_size >= keyBlock) {
            const off_t whole = keyBlock + (info.st_size - keyBlock) / block * block;
            if (whole != info.st_size && ::ftruncate(descriptor, whole) != 0) {
                return;
            }
            ::fseeko(file_, whole, SEEK_SET);
            fileSize_ = static_cast<uint64_t>(whole);
        }
        startOnNewLine_ = recordStarted;
    } else {
        startOnNewLine_ = !ends_with_newline(descriptor, info.st_size);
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
    useOpenedFile_();
    // Every encrypted file carries its own key block: after rotation has deleted the first file
    // of a series, the remaining files are still readable.
    if (file_ != nullptr && encrypt_) {
        const std::vector<unsigned char>& keyBlock = aesKey_->keyBlock();
        if (std::fwrite(keyBlock.data(), 1, keyBlock.size(), file_) != keyBlock.size() ||
            std::fflush(file_) != 0) {
            // Nobody could read the records of a file whose key block is cut (a full disk): the
            // new file is given up as not opened.
            std::fclose(file_);
            file_ = nullptr;
            std::remove(fileName_.c_str());
            return;
        }
        fileSize_ = keyBlock.size();
    }
}

void FileLogAppender::useOpenedFile_() {
    unflushed_ = false;
    recordsSinceCheck_ = 0;
    if (file_ == nullptr) {
        return;
    }
    if (!streamBuffer_) {
        streamBuffer_.reset(new char[kStreamBuffer]);
    }
    std::setvbuf(file_, streamBuffer_.get(), _IOFBF, kStreamBuffer);
    struct stat info;
    fileSize_ = ::fstat(::fileno(file_), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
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

}  // namespace vexa::system::util
