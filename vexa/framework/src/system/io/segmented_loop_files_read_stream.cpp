/*
 * Presents the parts of one series as a single stream. partSizes_ holds each part's measured size
 * from the lowest number on, and currentPart_ names the part held open in file_. A series position
 * is the sum of the earlier parts' sizes plus the offset within that part. open fills this state
 * through checkFileLogInfoValid_ and openFile_, and read, tellEx and seekEx depend on it while
 * isOpen_ is set. Only one part file is open at a time.
 */
#include "system/io/segmented_loop_files_read_stream.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <stdexcept>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "system/io/file_stream.h"
#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.dianosis.SegmentedLoopFilesReadStream");

namespace vexa::system::io {

namespace fs = boost::filesystem;

namespace {

// Positions a part stream at `offset` from its beginning, in steps its int offsets can carry.
void seek_part(FileStream& part, uint64_t offset) {
    // FileStream::seek takes an int, so larger offsets go as relative steps of at most INT_MAX.
    // For example, 5000000000 becomes 2147483647, 2147483647 and 705032706.
    part.seek(SeekTypeBegin, 0);
    while (offset > 0) {
        const auto step = static_cast<int>(std::min<uint64_t>(offset, INT_MAX));
        part.seek(SeekTypeCurrent, step);
        offset -= static_cast<uint64_t>(step);
    }
}

}  // namespace

SegmentedLoopFilesReadStream::SegmentedLoopFilesReadStream(const Options& options)
    : SegmentedLoopFilesStreamBase(options) {
    // A folder that can be neither found nor made is not scanned, so the list stays empty and
    // every open fails.
    if (checkPath_()) {
        scanPath_();
    }
}

SegmentedLoopFilesReadStream::~SegmentedLoopFilesReadStream() = default;

std::vector<boost::shared_ptr<SegmentedLoopFilesStreamBase::FileInfo>>
SegmentedLoopFilesReadStream::getFileList() const {
    std::vector<boost::shared_ptr<FileInfo>> list;
    list.reserve(fileInfos_.size());
    for (const auto& entry : fileInfos_) {
        list.push_back(entry.second);
    }
    return list;
}

bool SegmentedLoopFilesReadStream::open(std::string date, std::string time) {
    // Closes any series already open before a new one is looked up.
    close();
    const auto found = fileInfos_.find(date + "_" + time);
    if (found == fileInfos_.end()) {
        return false;
    }
    current_ = found->second;
    currentPart_ = current_->minIndex;
    if (checkFileLogInfoValid_() && openFile_()) {
        isOpen_ = true;
        return true;
    }
    // close() does nothing while isOpen_ is false, so a failed open clears its own half-set state
    // here.
    current_.reset();
    partSizes_.clear();
    file_.reset();
    currentPart_ = -1;
    return false;
}

void SegmentedLoopFilesReadStream::close() {
    if (!isOpen_) {
        return;
    }
    current_.reset();
    partSizes_.clear();
    if (file_ && file_->isOpen()) {
        file_->close();
    }
    file_.reset();
    currentPart_ = -1;
    isOpen_ = false;
}

uint64_t SegmentedLoopFilesReadStream::size() const {
    return isOpen_ && current_ ? current_->totalSize : 0;
}

int SegmentedLoopFilesReadStream::read(void* buffer, size_t length) {
    if (!isOpen_) {
        return -1;
    }
    // Capped so that the number of bytes copied always fits the int result.
    length = std::min<size_t>(length, INT_MAX);
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < length) {
        const uint64_t position = tellEx();
        // Reading stops at the recorded size, even when the last part holds more bytes.
        if (position >= current_->totalSize) {
            break;
        }
        const auto index = static_cast<size_t>(currentPart_ - current_->minIndex);
        const uint64_t inPart = file_->tell();
        if (inPart >= partSizes_[index]) {
            // The end of a part before the end of the series: on to the next part.
            ++currentPart_;
            // Running past the last measured part, or failing to open the next part, closes the
            // stream; any bytes already copied are still returned.
            if (index + 1 >= partSizes_.size() || !openFile_()) {
                s_logger.warn_out("failed to read cause open file failure");
                close();
                return done > 0 ? static_cast<int>(done) : -1;
            }
            continue;
        }
        // For example, with parts of 100 and 100, position 90 and length 50: 10 bytes come from
        // the first part, the loop moves on, and 40 come from the second.
        const uint64_t want = std::min<uint64_t>(
            {length - done, partSizes_[index] - inPart, current_->totalSize - position});
        const int got = file_->read(bytes + done, static_cast<size_t>(want));
        if (got <= 0) {
            s_logger.warn_out("failed to read partial file: %s, return %d",
                              file_->filename().c_str(), got);
            // A 0 or -1 from the part is passed on only when nothing has been copied yet.
            return done > 0 ? static_cast<int>(done) : got;
        }
        done += static_cast<size_t>(got);
    }
    return static_cast<int>(done);
}

uint64_t SegmentedLoopFilesReadStream::tellEx() {
    if (!isOpen_) {
        throw std::runtime_error("Stream can not seek");
    }
    uint64_t position = 0;
    const int64_t before = int64_t(currentPart_) - current_->minIndex;
    for (int64_t i = 0; i < before && i < int64_t(partSizes_.size()); ++i) {
        position += partSizes_[static_cast<size_t>(i)];
    }
    return position + file_->tell();
}

bool SegmentedLoopFilesReadStream::endOfStream() {
    if (!isOpen_) {
        throw std::runtime_error("Stream can not seek");
    }
    return current_->totalSize <= tellEx();
}

void SegmentedLoopFilesReadStream::seekEx(SeekType type, long offset) {
    if (!isOpen_) {
        throw std::runtime_error("failed to seek cause stream can not seek");
    }
    // The size is capped at the largest int64 so that the signed target arithmetic below is exact.
    const auto total = static_cast<int64_t>(
        std::min<uint64_t>(current_->totalSize, std::numeric_limits<int64_t>::max()));
    int64_t origin = 0;
    switch (type) {
        case SeekTypeBegin:
            break;
        case SeekTypeEnd:
            origin = total;
            break;
        case SeekTypeCurrent:
            origin = static_cast<int64_t>(tellEx());
            break;
        default:
            throw std::runtime_error("failed to seek cause wrong parameter");
    }
    int64_t target = 0;
    if (__builtin_add_overflow(origin, int64_t(offset), &target) || target < 0 || target > total) {
        throw std::runtime_error("failed to seek cause out of the range of stream");
    }
    auto rest = static_cast<uint64_t>(target);
    size_t index = 0;
    // Skipping each part whose size is at most what remains puts a target at a part's end at the
    // start of the next part. With parts of 100 and 100, target 100 gives index 1 at offset 0.
    while (index < partSizes_.size() && partSizes_[index] <= rest) {
        rest -= partSizes_[index];
        ++index;
    }
    // Target 200 walks past both parts, so it becomes index 1 at offset 100. With no measured
    // parts, index stays 0 and offset 0.
    if (index == partSizes_.size() && index > 0) {
        // Exactly the series' end: the end of its last part.
        --index;
        rest = partSizes_[index];
    }
    currentPart_ = current_->minIndex + static_cast<int32_t>(index);
    if (!openFile_()) {
        close();
        throw std::runtime_error("failed to seek cause open file failure");
    }
    seek_part(*file_, rest);
}

bool SegmentedLoopFilesReadStream::checkFileLogInfoValid_() {
    partSizes_.clear();
    // A series of recorded size 0 needs no parts measured, so partSizes_ stays empty.
    if (current_->totalSize == 0) {
        return true;
    }
    uint64_t sum = 0;
    // For example, a recorded size of 300 with parts of 100, 100 and 150 measures three parts and
    // stops at 350.
    for (int32_t part = current_->minIndex;; ++part) {
        const std::string name = getFileName_(part);
        const fs::file_status status = fs::status(name);
        if (!fs::exists(status) || fs::is_directory(status)) {
            // Every part after a gap is unreadable: say which one keeps the series shut.
            s_logger.warn_out("series %s_%s is missing its part %d: %s", current_->dateStr.c_str(),
                              current_->timeStr.c_str(), part, name.c_str());
            return false;
        }
        const uint64_t size = fs::file_size(name);
        partSizes_.push_back(size);
        sum += size;
        if (sum >= current_->totalSize) {
            return true;
        }
        if (part == std::numeric_limits<int32_t>::max()) {
            return false;
        }
    }
}

std::string SegmentedLoopFilesReadStream::getFileName_(int32_t part) const {
    // A part number of 0 or below stands for the current part.
    if (part <= 0) {
        part = currentPart_;
    }
    return partPath_(current_->dateStr + "_" + current_->timeStr, part);
}

bool SegmentedLoopFilesReadStream::openFile_() {
    // The previous part is closed first. On failure file_ stays empty, and each caller closes or
    // resets the stream.
    if (file_) {
        if (file_->isOpen()) {
            file_->close();
        }
        file_.reset();
    }
    const std::string name = getFileName_(currentPart_);
    const auto part = boost::make_shared<FileStream>();
    if (!part->open(name, OpenFileModeRead)) {
        s_logger.warn_out("failed to open file: %s", name.c_str());
        return false;
    }
    s_logger.debug_out("open file: %s", name.c_str());
    file_ = part;
    return true;
}

}  // namespace vexa::system::io
