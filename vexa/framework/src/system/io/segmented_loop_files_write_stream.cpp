#include "system/io/segmented_loop_files_write_stream.h"

#include <ctime>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "system/io/file_stream.h"
#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.dianosis.SegmentedLoopFilesWriteStream");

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
    if (!isOpen_ || files_.empty()) {
        return -1;
    }
    return files_.back()->write(data, length);
}

void SegmentedLoopFilesWriteStream::markSplit() {
    if (!isOpen_ || files_.empty() || !files_.back()->isOpen()) {
        return;
    }
    if (files_.back()->size() > static_cast<int64_t>(maxFileSize_)) {
        if (!files_.back()->closeChecked()) {
            stop_("failed to close part");
            return;
        }
        split_();
    }
}

bool SegmentedLoopFilesWriteStream::flush() {
    // After a part that could not be created there is nothing to flush until the next open.
    if (!isOpen_ || files_.empty() || !files_.back()->isOpen()) {
        return false;
    }
    if (!files_.back()->flush()) {
        stop_("failed to flush");
        return false;
    }
    return true;
}

void SegmentedLoopFilesWriteStream::close() {
    if (!isOpen_) {
        return;
    }
    if (!files_.empty() && files_.back()->isOpen()) {
        files_.back()->close();
    }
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
            if (leadIn_ && files_.empty() && !firstOfSeries && !leadIn_(*part)) {
                s_logger.warn_out("failed to write the lead-in: %s", name.c_str());
                removeFile_(part);
                return false;
            }
            files_.push_back(part);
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
    while (isOverflow_()) {
        if (!loopSaveEnabled_) {
            reason = "loop save disabled";
        } else if (files_.empty()) {
            reason = "log files empty";
        } else if (!loopSave_()) {
            reason = "failed to loop save";
        }
        if (reason != nullptr) {
            break;
        }
    }
    if (reason != nullptr) {
        stop_(reason);
        return;
    }
    createFile_();
}

void SegmentedLoopFilesWriteStream::stop_(const char* reason) {
    s_logger.warn_out("stop save caused by %s", reason);
    close();
}

bool SegmentedLoopFilesWriteStream::loopSave_() {
    s_logger.info_out("loop save");
    if (leadInAtFront_) {
        if (!removeFile_(files_.front())) {
            return false;
        }
        files_.pop_front();
        leadInAtFront_ = false;
        if (files_.empty()) {
            return true;
        }
    }
    const std::string oldest = files_.front()->filename();
    if (!removeFile_(files_.front())) {
        return false;
    }
    files_.pop_front();
    // The parts after the deleted one go on where it ended: the lead-in in its place lets a
    // reader start there. Without parts after it, the next part starts with the lead-in.
    return !leadIn_ || files_.empty() || createLeadInPart_(oldest);
}

bool SegmentedLoopFilesWriteStream::createLeadInPart_(const std::string& name) {
    const auto part = boost::make_shared<FileStream>();
    if (!part->open(name, OpenFileModeCreate)) {
        s_logger.warn_out("failed to open file: %s", name.c_str());
        return false;
    }
    if (!leadIn_(*part) || !part->closeChecked()) {
        s_logger.warn_out("failed to write the lead-in: %s", name.c_str());
        removeFile_(part);
        return false;
    }
    s_logger.debug_out("lead-in part: %s", name.c_str());
    files_.push_front(part);
    leadInAtFront_ = true;
    return true;
}

bool SegmentedLoopFilesWriteStream::removeFile_(const boost::shared_ptr<FileStream>& part) {
    if (part->isOpen()) {
        part->close();
    }
    const std::string name = part->filename();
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

}  // namespace vexa::system::io
