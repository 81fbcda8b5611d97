#include "system/io/segmented_loop_files_stream_base.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include <boost/filesystem.hpp>

#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.dianosis.SegmentedLoopFilesStreamBase");

namespace vexa::system::io {

namespace fs = boost::filesystem;

namespace {

bool all_digits(const std::string& text, size_t from, size_t count) {
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// What stands between a part's stamp and its number.
std::string part_name_middle(const std::string& fileName) {
    return "." + fileName + ".part.";
}

// Splits "<8 digits>_<6 digits>.<fileName>.part.<digits>" into its stamp and part number. The
// file name is matched as it is written; a part number beyond 32 bits names no part.
bool parse_part_name(const std::string& name, const std::string& fileName, std::string& stamp,
                     int32_t& part) {
    const std::string middle = part_name_middle(fileName);
    const size_t numberAt = 15 + middle.size();
    if (name.size() <= numberAt || !all_digits(name, 0, 8) || name[8] != '_' ||
        !all_digits(name, 9, 6) || name.compare(15, middle.size(), middle) != 0 ||
        !all_digits(name, numberAt, name.size() - numberAt)) {
        return false;
    }
    uint64_t number = 0;
    for (size_t i = numberAt; i < name.size(); ++i) {
        number = number * 10 + static_cast<uint64_t>(name[i] - '0');
        if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return false;
        }
    }
    stamp = name.substr(0, 15);
    part = static_cast<int32_t>(number);
    return true;
}

}  // namespace

SegmentedLoopFilesStreamBase::SegmentedLoopFilesStreamBase(const Options& options)
    : loopSaveEnabled_(options.loopSave),
      path_(options.path),
      fileName_(options.fileName),
      maxTotalSize_(options.maxTotalSize),
      maxFileCount_(options.maxFileCount),
      maxFileSize_(options.maxFileSize) {}

std::string SegmentedLoopFilesStreamBase::filePath() const {
    return path_;
}

uint64_t SegmentedLoopFilesStreamBase::diskAvailableSize() const {
    return static_cast<uint64_t>(fs::space(path_).available);
}

uint64_t SegmentedLoopFilesStreamBase::streamAvailableSize() const {
    const uint64_t disk = diskAvailableSize();
    if (maxTotalSize_ < totalSize_) {
        return 0;
    }
    return std::min(maxTotalSize_ - totalSize_, disk);
}

bool SegmentedLoopFilesStreamBase::checkPath_() {
    const fs::file_status status = fs::status(path_);
    if (fs::exists(status) && fs::is_directory(status)) {
        return true;
    }
    return fs::create_directory(path_);
}

void SegmentedLoopFilesStreamBase::scanPath_() {
    fileInfos_.clear();
    fileCount_ = 0;
    totalSize_ = 0;
    for (fs::recursive_directory_iterator entry(path_), end; entry != end; ++entry) {
        // Folders are no parts, and neither are links that lead nowhere.
        if (!fs::is_regular_file(entry->status())) {
            continue;
        }
        std::string stamp;
        int32_t part = 0;
        if (!parse_part_name(entry->path().filename().string(), fileName_, stamp, part)) {
            continue;
        }
        const uint64_t size = fs::file_size(entry->path());
        boost::shared_ptr<FileInfo>& info = fileInfos_[stamp];
        if (!info) {
            info = boost::shared_ptr<FileInfo>(new FileInfo);
            info->dateStr = stamp.substr(0, 8);
            info->timeStr = stamp.substr(9, 6);
            info->minIndex = part;
        }
        info->splittedCount += 1;
        info->minIndex = std::min(info->minIndex, part);
        info->totalSize += size;
        fileCount_ += 1;
        totalSize_ += size;
    }
}

std::string SegmentedLoopFilesStreamBase::partPath_(const std::string& stamp, int32_t part) const {
    return path_ + "/" + stamp + part_name_middle(fileName_) + std::to_string(part);
}

uint64_t SegmentedLoopFilesStreamBase::partRoom_() const {
    return static_cast<uint64_t>(static_cast<int64_t>(maxFileSize_));
}

bool SegmentedLoopFilesStreamBase::isOverflow_() {
    const uint64_t partSize = partRoom_();
    const uint64_t available = diskAvailableSize();
    if (partSize > available) {
        s_logger.warn_out("there is not enough disk space available (%lld)",
                          static_cast<long long>(available));
        return true;
    }
    scanPath_();
    if (totalSize_ + partSize >= maxTotalSize_) {
        s_logger.warn_out("file log space is exceeding constraint (%lld / %lld)",
                          static_cast<long long>(totalSize_),
                          static_cast<long long>(maxTotalSize_));
        return true;
    }
    if (fileCount_ >= maxFileCount_) {
        s_logger.warn_out("file log quantity is exceeding constraint (%d / %d)", fileCount_,
                          maxFileCount_);
        return true;
    }
    return false;
}

}  // namespace vexa::system::io
