#include "system/io/segmented_loop_files_write_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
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

// Whether `name` is a lead-in file a stream of `fileName` makes beside its parts:
// "<8 digits>_<6 digits>.<fileName>.lead-in", perhaps with ".<n>" after it.
bool is_lead_in_file(const std::string& name, const std::string& fileName) {
    const std::string middle = "." + fileName + ".lead-in";
    if (name.size() < 15 + middle.size() || name[8] != '_' ||
        name.compare(15, middle.size(), middle) != 0) {
        return false;
    }
    const auto digits = [](const std::string& text, size_t from, size_t count) {
        return std::all_of(text.begin() + static_cast<long>(from),
                           text.begin() + static_cast<long>(from + count),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    const size_t rest = 15 + middle.size();
    if (!digits(name, 0, 8) || !digits(name, 9, 6)) {
        return false;
    }
    return name.size() == rest || (name.size() > rest + 1 && name[rest] == '.' &&
                                   digits(name, rest + 1, name.size() - rest - 1));
}

// Moves `from` onto `to`, replacing it; 0 or the system's error.
int rename_file(const std::string& from, const std::string& to) {
    if (const int fault = detail::injected_fault(detail::FileOperation::rename, to)) {
        return fault;
    }
    boost::system::error_code error;
    fs::rename(from, to, error);
    return error.value();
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
    if (!checkPath_()) {
        return false;
    }
    removeLeftLeadIns_();
    if (isOverflow_() || !createFile_()) {
        return false;
    }
    isOpen_ = true;
    return true;
}

int SegmentedLoopFilesWriteStream::write(const void* data, size_t length) {
    // Counts travel as signed 32-bit values, the bytes kept to write again included: a longer
    // write moves what fits.
    const ByteSpan piece{data, std::min<size_t>(length, INT_MAX - kMaxUnconfirmedBytes)};
    return writeGathered(&piece, 1);
}

int SegmentedLoopFilesWriteStream::writeGathered(const ByteSpan* pieces, size_t count) {
    if (isOpen_ && waiting_ != RoomWait::none && !resumeAfterNoRoom_()) {
        return waiting_ != RoomWait::none ? 0 : -1;
    }
    if (!isOpen_ || files_.empty()) {
        return -1;
    }
    FileStream& part = *files_.back();
    const size_t total = gathered_length(pieces, count);
    if (!part.isOpen() || total > INT_MAX - kMaxUnconfirmedBytes) {
        return -1;
    }
    const bool taken = part.writeGathered(pieces, count) == static_cast<int>(total);
    // A write that would make the bytes kept to write again many is confirmed at once, while its
    // own bytes are still the caller's: they are never copied.
    if (taken && pending_.size() + total <= kMaxUnconfirmedBytes) {
        for (size_t i = 0; i < count; ++i) {
            pending_.append(static_cast<const char*>(pieces[i].data), pieces[i].length);
        }
        return static_cast<int>(total);
    }
    return (taken && confirm_(total)) || recover_("failed to write", pieces, count)
               ? static_cast<int>(total)
               : 0;
}

void SegmentedLoopFilesWriteStream::markSplit() {
    if (!isOpen_ || files_.empty() || !files_.back()->isOpen()) {
        return;
    }
    FileStream& part = *files_.back();
    if (part.size() > static_cast<int64_t>(maxFileSize_)) {
        if (part.closeChecked()) {
            confirmed_ += pending_.size();
            pending_.clear();
        } else {
            if (!recover_("failed to close part")) {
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
    return confirm_() || recover_("failed to flush");
}

void SegmentedLoopFilesWriteStream::close() {
    if (!isOpen_) {
        return;
    }
    // Bytes taken before the disk ran out of room get one more chance.
    if (waiting_ == RoomWait::toWriteAgain) {
        resumeAfterNoRoom_();
    }
    if (isOpen_ && !files_.empty() && files_.back()->isOpen()) {
        if (files_.back()->closeChecked()) {
            confirmed_ += pending_.size();
            pending_.clear();
        } else if (recover_("failed to close part")) {
            files_.back()->close();
        }
    }
    if (!pending_.empty()) {
        drop_(pending_.size(), files_.empty() ? ENOSPC : files_.back()->lastError());
    }
    waiting_ = RoomWait::none;
    pending_.clear();
    isOpen_ = false;
}

std::string SegmentedLoopFilesWriteStream::fileNamePrefix() const {
    return prefix_;
}

void SegmentedLoopFilesWriteStream::setLeadIn(LeadIn leadIn) {
    if (!leadIn && leadIn_) {
        MemoryWriteStream capture(0);
        if (leadIn_(capture)) {
            auto bytes = std::make_shared<const std::string>(
                reinterpret_cast<const char*>(capture.buffer()), capture.size());
            leadIn_ = [bytes](IStream& part) {
                return part.write(bytes->data(), bytes->size()) == static_cast<int>(bytes->size());
            };
            return;
        }
    }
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
            files_.push_back(part);
            confirmed_ = 0;
            pending_.clear();
            return true;
        }
        refusal_ = refusal_of(errno);
        // The name belongs to another series started in the same second: a new series takes
        // the next free stamp. A running series keeps its stamp and stops at the taken part.
        if (firstOfSeries && moves < kMaxStampMoves && name_exists(name)) {
            prefix_ = next_stamp(prefix_);
            partNumber_ = 1;
            continue;
        }
        s_logger.warn_out("failed to open file: %s", name.c_str());
        // The number goes to the part made once there is room, so that the series has no gap.
        if (no_room(refusal_)) {
            --partNumber_;
        }
        return false;
    }
}

void SegmentedLoopFilesWriteStream::split_() {
    const char* reason = nullptr;
    while (isOverflow_()) {
        if (!loopSaveEnabled_) {
            reason = "loop save disabled";
            break;
        }
        // What holds the newest bytes stays: the series goes over its limits by the next part.
        if (!mayGiveUpOldest_()) {
            break;
        }
        refusal_ = 0;
        if (!loopSave_()) {
            // A lead-in without room on the disk: the next part meets the disk, and waits for room
            // when the disk refuses it.
            if (!no_room(refusal_)) {
                reason = kFailedToLoopSave;
            }
            break;
        }
    }
    if (reason != nullptr) {
        stop_(reason);
        return;
    }
    refusal_ = 0;
    if (!createFile_() && loopSaveEnabled_ && no_room(refusal_)) {
        waitForRoom_(RoomWait::forNextPart);
    }
}

void SegmentedLoopFilesWriteStream::stop_(const char* reason) {
    s_logger.warn_out("stop save caused by %s", reason);
    close();
}

bool SegmentedLoopFilesWriteStream::mayGiveUpOldest_() const {
    // confirmed_ counts the newest part's bytes on disk: all of them once it is closed.
    return files_.size() >= (confirmed_ > 0 ? 2u : 3u);
}

bool SegmentedLoopFilesWriteStream::loopSave_() {
    s_logger.info_out("loop save");
    // The parts after the oldest read on from where it ends only behind a lead-in.
    if (leadIn_) {
        return replaceOldestByLeadIn_();
    }
    files_.front()->close();
    if (!removeFile_(files_.front()->filename())) {
        return false;
    }
    files_.pop_front();
    return true;
}

// The new lead-in is whole on disk before anything goes, and every step leaves a series that
// reads from its first part: a lead-in that grew is written to a file of its own beside the
// parts and takes the place of the lead-in part in one rename (a fuller lead-in in front of the
// same parts); then the lead-in part takes the oldest part's place in another. A step that fails
// leaves the series as the step before left it.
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
    if (leadInPart_.empty()) {
        refusal_ = placeNewLeadIn_(bytes, oldest);
    } else {
        if (bytes != leadInBytes_) {
            refusal_ = placeNewLeadIn_(bytes, leadInPart_);
            if (refusal_ != 0) {
                s_logger.warn_out("failed to write the lead-in: %s", leadInPart_.c_str());
                return false;
            }
            leadInBytes_ = bytes;
        }
        refusal_ = rename_file(leadInPart_, oldest);
    }
    if (refusal_ != 0) {
        s_logger.warn_out("failed to write the lead-in: %s", oldest.c_str());
        return false;
    }
    s_logger.debug_out("lead-in part: %s", oldest.c_str());
    files_.pop_front();
    leadInPart_ = oldest;
    leadInBytes_ = bytes;
    return true;
}

// The file is written under a name of its own, so that whatever holds the name already is left
// alone. A stream of the same name that opens in the folder meanwhile takes it for one a killed
// stream left and removes it: then it is written once more.
int SegmentedLoopFilesWriteStream::placeNewLeadIn_(const std::vector<uint8_t>& bytes,
                                                   const std::string& target) {
    const std::string base = path_ + "/" + prefix_ + "." + fileName_ + ".lead-in";
    int error = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string written = write_new_file(base, bytes, error);
        if (written.empty()) {
            return error;
        }
        error = rename_file(written, target);
        if (error == 0) {
            return 0;
        }
        boost::system::error_code ignored;
        fs::remove(written, ignored);
        if (error != ENOENT) {
            break;
        }
    }
    return error;
}

void SegmentedLoopFilesWriteStream::removeLeftLeadIns_() {
    boost::system::error_code error;
    for (fs::directory_iterator entry(path_, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // A link or a folder of that name is no file a stream made.
        if (is_lead_in_file(name, fileName_) &&
            fs::is_regular_file(fs::symlink_status(entry->path(), error))) {
            removeFile_(entry->path().string());
        }
    }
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

bool SegmentedLoopFilesWriteStream::confirm_(size_t more) {
    if (!files_.back()->flush()) {
        return false;
    }
    confirmed_ += pending_.size() + more;
    pending_.clear();
    return true;
}

void SegmentedLoopFilesWriteStream::drop_(size_t bytes, int error) {
    dropped_ += bytes;
    s_logger.error_out("lost %llu bytes reported written: %s",
                       static_cast<unsigned long long>(bytes), std::strerror(refusal_of(error)));
}

bool SegmentedLoopFilesWriteStream::recover_(const char* reason, const ByteSpan* pieces,
                                             size_t count) {
    const boost::shared_ptr<FileStream> part = files_.back();
    const std::string name = part->filename();
    const int refused = part->lastError();
    for (bool retried = false;;) {
        // Only a refusal that says so is a full disk: free space alone does not tell why.
        const bool noRoom = no_room(part->lastError());
        // What the refused buffer held is written again below.
        part->close();
        if (!resize_part(name, confirmed_)) {
            break;
        }
        if (noRoom && loopSaveEnabled_) {
            refusal_ = 0;
            if (!mayGiveUpOldest_() || !loopSave_()) {
                // A part that could go and did not for another reason than room ends the series.
                if (mayGiveUpOldest_() && !no_room(refusal_)) {
                    break;
                }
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
        std::vector<ByteSpan> again{{pending_.data(), pending_.size()}};
        again.insert(again.end(), pieces, pieces + count);
        const size_t more = gathered_length(pieces, count);
        if (part->writeGathered(again.data(), again.size()) ==
                static_cast<int>(pending_.size() + more) &&
            confirm_(more)) {
            return true;
        }
    }
    // The part ends where its bytes were last whole, never inside a write that failed.
    part->close();
    resize_part(name, confirmed_);
    if (!pending_.empty()) {
        drop_(pending_.size(), refused);
        pending_.clear();
    }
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
            recover_("failed to write");
        }
    }
    retryingForRoom_ = false;
    return isOpen_ && waiting_ == RoomWait::none && !files_.empty() && files_.back()->isOpen();
}

}  // namespace vexa::system::io
