#include "system/io/segmented_loop_files_write_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "system/io/file_faults.h"
#include "system/io/file_stream.h"
#include "system/io/memory_write_stream.h"
#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.dianosis.SegmentedLoopFilesWriteStream");

static const char* const kFailedToLoopSave = "failed to loop save";

namespace vexa::system::io {

namespace fs = boost::filesystem;

namespace {

// A series whose first name is taken moves its stamp on by a second, this many times at most.
constexpr int kMaxStampMoves = 60;

std::string stamp_of(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d_%H%M%S", &local);
    return text;
}

// The stamp one second after `stamp`, in local time.
std::string next_stamp(const std::string& stamp) {
    std::tm local{};
    local.tm_year = std::stoi(stamp.substr(0, 4)) - 1900;
    local.tm_mon = std::stoi(stamp.substr(4, 2)) - 1;
    local.tm_mday = std::stoi(stamp.substr(6, 2));
    local.tm_hour = std::stoi(stamp.substr(9, 2));
    local.tm_min = std::stoi(stamp.substr(11, 2));
    local.tm_sec = std::stoi(stamp.substr(13, 2)) + 1;
    local.tm_isdst = -1;
    return stamp_of(std::mktime(&local));
}

bool name_exists(const std::string& name) {
    boost::system::error_code error;
    return fs::exists(fs::symlink_status(name, error));
}

// Bytes a part may take unconfirmed before the stream pushes them out itself: the copy kept to
// write them again stays this small whatever the caller's flushes.
constexpr size_t kMaxUnconfirmedBytes = 64 * 1024;

// The refusals that giving up parts can cure.
bool no_room(int error) {
    return error == ENOSPC || error == EDQUOT;
}

// The system's error of a refusal, EIO when the failing call gave none.
int refusal_of(int error) {
    return error != 0 ? error : EIO;
}

// Writes `size` bytes to the open `file` and closes it; 0 when all reached it, otherwise the
// refusal.
int fill_file(FileStream& file, const uint8_t* data, size_t size) {
    const bool written = size == 0 || file.write(data, size) == static_cast<int>(size);
    if (file.closeChecked() && written) {
        return 0;
    }
    return refusal_of(file.lastError());
}

// Writes `size` bytes to the file `name` opened in `mode`; 0 or the refusal, as fill_file.
int write_bytes_to_file(const std::string& name, OpenFileMode mode, const uint8_t* data,
                        size_t size) {
    FileStream file;
    if (!file.open(name, mode)) {
        return refusal_of(errno);
    }
    return fill_file(file, data, size);
}

// Names a file of this stream's own may take beside the parts: `base`, then `base` with ".1",
// ".2" and so on while a name is taken.
constexpr int kMaxOwnFileNames = 16;

// Writes the bytes to a new file named after `base` (see above), created exclusively, so that a
// file or a link of someone else's that holds a name is never opened; a file it made and could
// not fill is removed. The name made, or "" with the refusal in `error`.
std::string write_new_file(const std::string& base, const std::vector<uint8_t>& bytes, int& error) {
    for (int attempt = 0; attempt < kMaxOwnFileNames; ++attempt) {
        const std::string name = attempt == 0 ? base : base + "." + std::to_string(attempt);
        FileStream file;
        if (!file.open(name, OpenFileModeCreate)) {
            error = refusal_of(errno);
            if (error == EEXIST) {
                continue;
            }
            return std::string();
        }
        error = fill_file(file, bytes.data(), bytes.size());
        if (error == 0) {
            return name;
        }
        boost::system::error_code ignored;
        fs::remove(name, ignored);
        return std::string();
    }
    return std::string();
}

bool resize_part(const std::string& name, uint64_t size) {
    if (detail::injected_fault(detail::FileOperation::truncate, name) != 0) {
        return false;
    }
    boost::system::error_code error;
    fs::resize_file(name, size, error);
    return !error;
}

}  // namespace

SegmentedLoopFilesWriteStream::SegmentedLoopFilesWriteStream(const Options& options)
    : SegmentedLoopFilesStreamBase(options) {}

SegmentedLoopFilesWriteStream::~SegmentedLoopFilesWriteStream() = default;

bool SegmentedLoopFilesWriteStream::open() {
    if (isOpen_) {
        s_logger.warn_out("stream is open already");
        return false;
    }
    if (!checkPath_() || isOverflow_() || !createFile_()) {
        return false;
    }
    isOpen_ = true;
    return true;
}

int SegmentedLoopFilesWriteStream::write(const void* data, size_t length) {
    if (isOpen_ && waiting_ != RoomWait::none && !resumeAfterNoRoom_()) {
        return waiting_ != RoomWait::none ? 0 : -1;
    }
    if (!isOpen_ || files_.empty()) {
        return -1;
    }
    FileStream& part = *files_.back();
    if (!part.isOpen()) {
        return -1;
    }
    // Counts travel as signed 32-bit values, the bytes kept to write again included.
    length = std::min<size_t>(length, INT_MAX - kMaxUnconfirmedBytes);
    const size_t accepted = pending_.size();
    pending_.append(static_cast<const char*>(data), length);
    const bool taken = part.write(data, length) == static_cast<int>(length);
    if (taken && pending_.size() <= kMaxUnconfirmedBytes) {
        return static_cast<int>(length);
    }
    return (taken && confirm_()) || recover_("failed to write", accepted) ? static_cast<int>(length)
                                                                          : 0;
}

void SegmentedLoopFilesWriteStream::markSplit() {
    if (!isOpen_ || files_.empty() || !files_.back()->isOpen()) {
        return;
    }
    FileStream& part = *files_.back();
    if (part.size() > static_cast<int64_t>(maxFileSize_)) {
        if (!part.closeChecked()) {
            if (!recover_("failed to close part", pending_.size())) {
                return;
            }
            if (!part.closeChecked()) {
                stop_("failed to close part");
                return;
            }
        }
        split_();
    }
}

bool SegmentedLoopFilesWriteStream::flush() {
    if (isOpen_ && waiting_ != RoomWait::none) {
        return resumeAfterNoRoom_();
    }
    // After a part that could not be created there is nothing to flush until the next open.
    if (!isOpen_ || files_.empty() || !files_.back()->isOpen()) {
        return false;
    }
    return confirm_() || recover_("failed to flush", pending_.size());
}

void SegmentedLoopFilesWriteStream::close() {
    if (!isOpen_) {
        return;
    }
    // Bytes taken before the disk ran out of room get one more chance.
    if (waiting_ == RoomWait::toWriteAgain) {
        resumeAfterNoRoom_();
    }
    if (!files_.empty() && files_.back()->isOpen() && !files_.back()->closeChecked() &&
        recover_("failed to close part", pending_.size())) {
        files_.back()->close();
    }
    waiting_ = RoomWait::none;
    pending_.clear();
    isOpen_ = false;
}

std::string SegmentedLoopFilesWriteStream::fileNamePrefix() const {
    return prefix_;
}

void SegmentedLoopFilesWriteStream::setLeadIn(LeadIn leadIn) {
    leadIn_ = std::move(leadIn);
}

void SegmentedLoopFilesWriteStream::genFilePrefix_() {
    if (prefix_.empty()) {
        prefix_ = stamp_of(std::time(nullptr));
    }
}

std::string SegmentedLoopFilesWriteStream::genFileName_() {
    genFilePrefix_();
    return partPath_(prefix_, partNumber_++);
}

bool SegmentedLoopFilesWriteStream::createFile_() {
    for (int moves = 0;; ++moves) {
        const bool firstOfSeries = partNumber_ == 1;
        const std::string name = genFileName_();
        const auto part = boost::make_shared<FileStream>();
        if (part->open(name, OpenFileModeCreate)) {
            s_logger.debug_out("open file: %s", name.c_str());
            // Every earlier part is gone: this one starts the series.
            if (leadIn_ && files_.empty() && !firstOfSeries &&
                (!leadIn_(*part) || !part->flush())) {
                s_logger.warn_out("failed to write the lead-in: %s", name.c_str());
                part->close();
                refusal_ = part->lastError();
                // The number goes to the part made in its place, so that the series has no gap.
                if (removeFile_(name)) {
                    --partNumber_;
                }
                return false;
            }
            files_.push_back(part);
            confirmed_ = static_cast<uint64_t>(part->size());
            pending_.clear();
            return true;
        }
        // The name belongs to another series started in the same second: a new series takes
        // the next free stamp. A running series keeps its stamp and stops at the taken part.
        if (firstOfSeries && moves < kMaxStampMoves && name_exists(name)) {
            prefix_ = next_stamp(prefix_);
            partNumber_ = 1;
            continue;
        }
        s_logger.warn_out("failed to open file: %s", name.c_str());
        return false;
    }
}

void SegmentedLoopFilesWriteStream::split_() {
    const char* reason = nullptr;
    refusal_ = 0;
    while (isOverflow_()) {
        if (!loopSaveEnabled_) {
            reason = "loop save disabled";
        } else if (files_.empty()) {
            reason = "log files empty";
        } else if (!loopSave_()) {
            reason = kFailedToLoopSave;
        }
        if (reason != nullptr) {
            break;
        }
    }
    // A loop series on a disk without room waits for it: the next write tries again.
    if (reason == nullptr && createFile_()) {
        return;
    }
    const bool lacksRoom = reason == nullptr || reason == kFailedToLoopSave
                               ? no_room(refusal_)
                               : diskAvailableSize() < partRoom_();
    if (loopSaveEnabled_ && lacksRoom) {
        waitForRoom_(RoomWait::forNextPart);
    } else if (reason != nullptr) {
        stop_(reason);
    }
}

void SegmentedLoopFilesWriteStream::stop_(const char* reason) {
    s_logger.warn_out("stop save caused by %s", reason);
    close();
}

bool SegmentedLoopFilesWriteStream::loopSave_() {
    s_logger.info_out("loop save");
    refusal_ = 0;
    // The parts after the oldest read on from where it ends only behind a lead-in. Without parts
    // after it, the next part starts with the lead-in.
    if (leadIn_ && files_.size() > 1) {
        return replaceOldestByLeadIn_();
    }
    if (!leadInPart_.empty()) {
        if (!removeFile_(leadInPart_)) {
            return false;
        }
        leadInPart_.clear();
        leadInBytes_.clear();
    }
    files_.front()->close();
    if (!removeFile_(files_.front()->filename())) {
        return false;
    }
    files_.pop_front();
    return true;
}

// The new lead-in is whole on disk before anything goes: the lead-in part grows by the
// descriptions added since it was made, or a new one is written beside the parts; then it takes
// the oldest part's place in one rename. The series reads from its first part at every step,
// and a lead-in that cannot be written leaves it as it was.
bool SegmentedLoopFilesWriteStream::replaceOldestByLeadIn_() {
    MemoryWriteStream capture(0);
    const std::string oldest = files_.front()->filename();
    if (!fs::exists(fs::status(oldest))) {
        s_logger.warn_out("remove file failue, file does not exist: %s", oldest.c_str());
        return false;
    }
    if (!leadIn_(capture)) {
        s_logger.warn_out("failed to write the lead-in: %s", oldest.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes(capture.buffer(), capture.buffer() + capture.size());
    const bool grows = !leadInPart_.empty() && bytes.size() >= leadInBytes_.size() &&
                       std::equal(leadInBytes_.begin(), leadInBytes_.end(), bytes.begin());
    // A new lead-in goes to a file of its own; whatever holds the name already is left alone.
    std::string made = grows ? leadInPart_ : std::string();
    if (grows) {
        refusal_ = write_bytes_to_file(made, OpenFileModeAppend, bytes.data() + leadInBytes_.size(),
                                       bytes.size() - leadInBytes_.size());
    } else {
        made =
            write_new_file(path_ + "/" + prefix_ + "." + fileName_ + ".lead-in", bytes, refusal_);
    }
    boost::system::error_code error;
    if (refusal_ == 0) {
        if (const int fault = detail::injected_fault(detail::FileOperation::rename, oldest)) {
            error.assign(fault, boost::system::system_category());
        } else {
            fs::rename(made, oldest, error);
        }
    }
    if (refusal_ != 0 || error) {
        s_logger.warn_out("failed to write the lead-in: %s", oldest.c_str());
        if (grows) {
            resize_part(made, leadInBytes_.size());
        } else if (!made.empty()) {
            fs::remove(made, error);
        }
        return false;
    }
    s_logger.debug_out("lead-in part: %s", oldest.c_str());
    // An earlier lead-in part stands in front of the new one now, and is needed no more.
    if (!grows && !leadInPart_.empty()) {
        removeFile_(leadInPart_);
    }
    files_.pop_front();
    leadInPart_ = oldest;
    leadInBytes_ = bytes;
    return true;
}

bool SegmentedLoopFilesWriteStream::removeFile_(const std::string& name) {
    if (!fs::exists(fs::status(name))) {
        s_logger.warn_out("remove file failue, file does not exist: %s", name.c_str());
        return false;
    }
    boost::system::error_code error;
    if (fs::remove(name, error) && !error) {
        s_logger.debug_out("remove file: %s", name.c_str());
        return true;
    }
    s_logger.warn_out("remove file failue: %s", name.c_str());
    return false;
}

bool SegmentedLoopFilesWriteStream::confirm_() {
    if (!files_.back()->flush()) {
        return false;
    }
    confirmed_ += pending_.size();
    pending_.clear();
    return true;
}

bool SegmentedLoopFilesWriteStream::recover_(const char* reason, size_t accepted) {
    const boost::shared_ptr<FileStream> part = files_.back();
    const std::string name = part->filename();
    for (bool retried = false;;) {
        // Only a refusal that says so is a full disk: free space alone does not tell why.
        const bool noRoom = no_room(part->lastError());
        // What the refused buffer held is written again below.
        part->close();
        if (!resize_part(name, confirmed_)) {
            break;
        }
        if (noRoom && loopSaveEnabled_) {
            // The oldest part stays while it is the current one: it is all there is to keep. A
            // loop series waits for room then, as it does when the rotation has none.
            if (files_.size() < 2 || !loopSave_()) {
                if (files_.size() >= 2 && !no_room(refusal_)) {
                    break;
                }
                pending_.resize(accepted);
                waitForRoom_(RoomWait::toWriteAgain);
                return false;
            }
        } else if (noRoom || retried) {
            // Refused again, or for a reason that giving up parts would not cure.
            break;
        }
        retried = true;
        if (!part->open(name, OpenFileModeAppend)) {
            break;
        }
        if (part->write(pending_.data(), pending_.size()) == static_cast<int>(pending_.size()) &&
            confirm_()) {
            return true;
        }
    }
    // The part ends where its bytes were last whole, never inside a write that failed.
    part->close();
    resize_part(name, confirmed_);
    pending_.clear();
    stop_(reason);
    return false;
}

void SegmentedLoopFilesWriteStream::waitForRoom_(RoomWait waiting) {
    if (waiting_ == RoomWait::none && !retryingForRoom_) {
        s_logger.warn_out("no room on the disk, writes are refused until there is");
    }
    waiting_ = waiting;
}

bool SegmentedLoopFilesWriteStream::resumeAfterNoRoom_() {
    const RoomWait waiting = waiting_;
    waiting_ = RoomWait::none;
    retryingForRoom_ = true;
    if (waiting == RoomWait::forNextPart) {
        split_();
    } else {
        // The current part, cut back to its last whole write; the bytes taken since go again.
        FileStream& part = *files_.back();
        if (!part.open(part.filename(), OpenFileModeAppend)) {
            stop_("failed to write");
        } else if (part.write(pending_.data(), pending_.size()) !=
                       static_cast<int>(pending_.size()) ||
                   !confirm_()) {
            recover_("failed to write", pending_.size());
        }
    }
    retryingForRoom_ = false;
    return isOpen_ && waiting_ == RoomWait::none && !files_.empty() && files_.back()->isOpen();
}

}  // namespace vexa::system::io
