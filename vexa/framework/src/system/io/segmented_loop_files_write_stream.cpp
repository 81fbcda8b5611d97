#include "system/io/segmented_loop_files_write_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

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

std::atomic<detail::StampClock> g_stampClock{nullptr};

// Stamps a new series tries to create the lock of before it gives up: each one lost went to a
// stream that started at the same moment.
constexpr int kMaxStampClaims = 16;

std::string stamp_of(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d_%H%M%S", &local);
    return text;
}

std::time_t stamp_clock_now() {
    const detail::StampClock clock = g_stampClock.load(std::memory_order_relaxed);
    return clock != nullptr ? clock() : std::time(nullptr);
}

bool is_digit_run(const std::string& text, size_t from, size_t count) {
    return text.size() >= from + count &&
           std::all_of(text.begin() + static_cast<long>(from),
                       text.begin() + static_cast<long>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `name` begins "<8 digits>_<6 digits>.<fileName>.": a file of a stream of that name,
// whose stamp it carries.
bool carries_stamp(const std::string& name, const std::string& fileName) {
    const std::string middle = "." + fileName + ".";
    return name.size() > 15 + middle.size() && is_digit_run(name, 0, 8) && name[8] == '_' &&
           is_digit_run(name, 9, 6) && name.compare(15, middle.size(), middle) == 0;
}

// The names in the folder itself, without its sub-folders.
std::vector<std::string> names_in_folder(const std::string& folder,
                                         boost::system::error_code& error) {
    std::vector<std::string> names;
    fs::directory_iterator entry(folder, error);
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        names.push_back(entry->path().filename().string());
    }
    return names;
}

// Whether `path` names the file open as `descriptor`: what was locked is what the name holds.
bool names_locked_file(const std::string& path, int descriptor) {
    struct stat named {};
    struct stat opened {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(descriptor, &opened) == 0 &&
           S_ISREG(opened.st_mode) && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// Locks the file open as `descriptor` at `path` without waiting: 0, or the system's error. A
// lock taken on a file that no longer has that name (a stream clearing the folder removed it
// meanwhile) is no lock on the name.
int lock_named_file(const std::string& path, int descriptor) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        return errno;
    }
    return names_locked_file(path, descriptor) ? 0 : EEXIST;
}

// Creates the lock file `path` and locks it: the descriptor, or -1 with the system's error in
// `error` (EEXIST when another stream has it). On a file system without such locks the file
// alone marks the stamp as taken when `fileAloneHolds`; otherwise it is removed again.
int create_stamp_lock(const std::string& path, int& error, bool fileAloneHolds) {
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0) {
        error = errno;
        return -1;
    }
    error = lock_named_file(path, descriptor);
    // A stream clearing the folder took the new file for one a killed stream left, and
    // removes it.
    if (error == EWOULDBLOCK || error == EINTR) {
        error = EEXIST;
    }
    if (error == 0 || (error != EEXIST && fileAloneHolds)) {
        error = 0;
        return descriptor;
    }
    if (error != EEXIST && names_locked_file(path, descriptor)) {
        ::unlink(path.c_str());
    }
    ::close(descriptor);
    return -1;
}

// Locks the stamp whose lock file is `path` when no live stream holds it: the lock a killed
// stream left, or a new one where there is none. The descriptor, or -1.
int lock_left_stamp(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        int error = 0;
        return errno == ENOENT ? create_stamp_lock(path, error, false) : -1;
    }
    if (lock_named_file(path, descriptor) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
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
    const size_t rest = 15 + middle.size();
    if (!carries_stamp(name, fileName) || name.size() < rest ||
        name.compare(15, middle.size(), middle) != 0) {
        return false;
    }
    return name.size() == rest || (name.size() > rest + 1 && name[rest] == '.' &&
                                   is_digit_run(name, rest + 1, name.size() - rest - 1));
}

// Whether `name` is the lock file of a stamp of `fileName`.
bool is_lock_file(const std::string& name, const std::string& fileName) {
    const std::string suffix = "." + fileName + ".lock";
    return carries_stamp(name, fileName) && name.size() == 15 + suffix.size() &&
           name.compare(15, suffix.size(), suffix) == 0;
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

void detail::set_stamp_clock(StampClock clock) {
    g_stampClock.store(clock, std::memory_order_relaxed);
}

SegmentedLoopFilesWriteStream::SegmentedLoopFilesWriteStream(const Options& options)
    : SegmentedLoopFilesStreamBase(options) {}

SegmentedLoopFilesWriteStream::~SegmentedLoopFilesWriteStream() {
    releaseStamp_();
}

bool SegmentedLoopFilesWriteStream::open() {
    if (isOpen_) {
        s_logger.warn_out("stream is open already");
        return false;
    }
    if (!checkPath_()) {
        return false;
    }
    removeLeftTemporaries_();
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
        try {
            split_();
        } catch (const fs::filesystem_error& error) {
            waitForFolder_(error.what());
            throw;
        }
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

// The stamps are read from the folder first, so that a stamp a dead stream's files carry is
// passed over; then the lock file is created, so that of two streams starting at once only one
// takes a stamp.
bool SegmentedLoopFilesWriteStream::genFilePrefix_() {
    if (stampLock_ >= 0) {
        return true;
    }
    const std::vector<std::string> inUse = stampsInUse_();
    std::set<std::string> taken(inUse.begin(), inUse.end());
    std::time_t second = stamp_clock_now();
    // Each stamp in use is passed over at most twice (local time may repeat an hour).
    const size_t maxMoves = 2 * taken.size() + kMaxStampClaims;
    int error = 0;
    for (size_t moves = 0, claims = 0; moves < maxMoves && claims < kMaxStampClaims;
         ++moves, ++second) {
        const std::string stamp = stamp_of(second);
        if (taken.count(stamp) != 0) {
            continue;
        }
        ++claims;
        stampLock_ = create_stamp_lock(lockPath_(stamp), error, true);
        if (stampLock_ >= 0) {
            prefix_ = stamp;
            partNumber_ = 1;
            return true;
        }
        if (error != EEXIST) {
            break;
        }
        taken.insert(stamp);
    }
    refusal_ = refusal_of(error);
    s_logger.warn_out("failed to take a stamp for a new series in %s: %s", path_.c_str(),
                      std::strerror(refusal_));
    return false;
}

std::vector<std::string> SegmentedLoopFilesWriteStream::stampsInUse_() {
    scanPath_();
    std::vector<std::string> stamps;
    for (const auto& series : fileInfos_) {
        stamps.push_back(series.first);
    }
    boost::system::error_code error;
    for (const std::string& name : names_in_folder(path_, error)) {
        if (carries_stamp(name, fileName_)) {
            stamps.push_back(name.substr(0, 15));
        }
    }
    if (error) {
        throw fs::filesystem_error("cannot list the folder", path_, error);
    }
    return stamps;
}

void SegmentedLoopFilesWriteStream::releaseStamp_() {
    if (stampLock_ < 0) {
        return;
    }
    const std::string lock = lockPath_(prefix_);
    if (names_locked_file(lock, stampLock_)) {
        ::unlink(lock.c_str());
    }
    ::close(stampLock_);
    stampLock_ = -1;
}

std::string SegmentedLoopFilesWriteStream::lockPath_(const std::string& stamp) const {
    return path_ + "/" + stamp + "." + fileName_ + ".lock";
}

std::string SegmentedLoopFilesWriteStream::genFileName_() {
    return partPath_(prefix_, partNumber_++);
}

bool SegmentedLoopFilesWriteStream::createFile_() {
    for (int claims = 0;; ++claims) {
        if (!genFilePrefix_()) {
            return false;
        }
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
        // The first name of a new series was taken after the stamp was chosen, by a writer that
        // takes no lock: the series takes the next free stamp. A running series keeps its stamp
        // and stops at the taken part.
        if (firstOfSeries && refusal_ == EEXIST && claims < kMaxStampClaims) {
            releaseStamp_();
            prefix_.clear();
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

void SegmentedLoopFilesWriteStream::waitForFolder_(const char* what) {
    if (!isOpen_) {
        return;
    }
    if (waiting_ == RoomWait::none && !retryingForRoom_) {
        s_logger.warn_out("the next part waits for the folder: %s", what);
    }
    waiting_ = RoomWait::forNextPart;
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
    boost::system::error_code missing;
    if (!fs::exists(fs::status(oldest, missing))) {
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
// alone.
int SegmentedLoopFilesWriteStream::placeNewLeadIn_(const std::vector<uint8_t>& bytes,
                                                   const std::string& target) {
    const std::string base = path_ + "/" + prefix_ + "." + fileName_ + ".lead-in";
    int error = 0;
    const std::string written = write_new_file(base, bytes, error);
    if (written.empty()) {
        return error;
    }
    error = rename_file(written, target);
    if (error != 0) {
        boost::system::error_code ignored;
        fs::remove(written, ignored);
    }
    return error;
}

// A stamp's lead-in files go only while this stream holds the stamp's lock: the stream that
// writes them holds it for its life, and while it is held nobody else can take the stamp.
void SegmentedLoopFilesWriteStream::removeLeftTemporaries_() {
    boost::system::error_code error;
    std::map<std::string, std::vector<std::string>> leadInsByStamp;
    for (const std::string& name : names_in_folder(path_, error)) {
        const bool leadIn = is_lead_in_file(name, fileName_);
        if (!leadIn && !is_lock_file(name, fileName_)) {
            continue;
        }
        // A link or a folder of that name is no file a stream made.
        boost::system::error_code gone;
        if (!fs::is_regular_file(fs::symlink_status(path_ + "/" + name, gone))) {
            continue;
        }
        std::vector<std::string>& leadIns = leadInsByStamp[name.substr(0, 15)];
        if (leadIn) {
            leadIns.push_back(path_ + "/" + name);
        }
    }
    for (const auto& stamp : leadInsByStamp) {
        if (stampLock_ >= 0 && stamp.first == prefix_) {
            continue;
        }
        const std::string lockPath = lockPath_(stamp.first);
        const int lock = lock_left_stamp(lockPath);
        if (lock < 0) {
            continue;
        }
        for (const std::string& leadIn : stamp.second) {
            removeFile_(leadIn);
        }
        ::unlink(lockPath.c_str());
        ::close(lock);
    }
}

bool SegmentedLoopFilesWriteStream::removeFile_(const std::string& name) {
    boost::system::error_code error;
    if (!fs::exists(fs::status(name, error))) {
        s_logger.warn_out("remove file failue, file does not exist: %s", name.c_str());
        return false;
    }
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
        try {
            split_();
        } catch (const fs::filesystem_error& error) {
            waitForFolder_(error.what());
        }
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
