/*
 * Keeps the folder, part naming and limits from Options and builds a picture of what is on disk.
 * scanPath_ walks the folder and its sub-folders and groups each part file by its stamp into a
 * shared FileInfo record: parts counted, lowest number and summed size. It also keeps totals over
 * all parts. Part names are read by parse_part_name and written by partPath_ with the same middle
 * piece. isOverflow_ rescans before comparing the totals with the limits.
 */
#include "system/io/segmented_loop_files_stream_base.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include <boost/filesystem.hpp>

#include "system/io/file_faults.h"
#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.dianosis.SegmentedLoopFilesStreamBase");

namespace vexa::system::io {

namespace fs = boost::filesystem;

namespace {

bool all_digits(const std::string& text, size_t from, size_t count) {
    // Callers keep from + count within text. parse_part_name checks the length first, and its ||
    // stops before any look past the end.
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
    // The stamp takes 15 characters, followed by the middle piece. For example, file name "log"
    // gives a middle of ".log.part." (10 characters), so the number starts at 25 and the name must
    // be longer than that.
    const size_t numberAt = 15 + middle.size();
    if (name.size() <= numberAt || !all_digits(name, 0, 8) || name[8] != '_' ||
        !all_digits(name, 9, 6) || name.compare(15, middle.size(), middle) != 0 ||
        !all_digits(name, numberAt, name.size() - numberAt)) {
        return false;
    }
    uint64_t number = 0;
    for (size_t i = numberAt; i < name.size(); ++i) {
        number = number * 10 + static_cast<uint64_t>(name[i] - '0');
        // Stopping once the value passes the int32 range keeps the uint64 from wrapping; leading
        // zeros are accepted.
        if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return false;
        }
    }
    stamp = name.substr(0, 15);
    part = static_cast<int32_t>(number);
    return true;
}

// An entry that went between a folder's listing and the look at it.
bool went_before_the_look(const boost::system::error_code& error) {
    // Either code means the entry vanished, or its parent stopped being a folder, between the
    // listing and the look.
    return error == boost::system::errc::no_such_file_or_directory ||
           error == boost::system::errc::not_a_directory;
}

// What a test makes the look at `path` meet, as an error; none without a test's hook.
boost::system::error_code injected_look_error(const std::string& path) {
    const int fault = detail::injected_fault(detail::FileOperation::look, path);
    // A fault of 0 gives a code that tests false, so the real look goes ahead.
    return boost::system::error_code(fault, boost::system::system_category());
}

// The size of the part at `path`; false when it is no regular file (links followed) or went
// before the look.
bool measure_listed_part(const fs::path& path, uint64_t& size) {
    boost::system::error_code error = injected_look_error(path.string());
    fs::file_status status;
    if (!error) {
        status = fs::status(path, error);
    }
    if (!error && !fs::is_regular_file(status)) {
        return false;
    }
    if (!error) {
        size = static_cast<uint64_t>(fs::file_size(path, error));
    }
    // Any other failure throws; a part that vanished is only left out.
    if (error && !went_before_the_look(error)) {
        throw fs::filesystem_error("cannot measure a part", path, error);
    }
    return !error;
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
    // A total past the limit gives 0 rather than a wrapped difference. For example, limit 1000,
    // total 700 and 500 bytes free on disk give 300.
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
    // A stream that starts beside may make the folder first.
    return fs::create_directory(path_) || fs::is_directory(fs::status(path_));
}

void SegmentedLoopFilesStreamBase::scanPath_() {
    // scanFolder_ only adds, so the totals start over before each walk.
    fileInfos_.clear();
    fileCount_ = 0;
    totalSize_ = 0;
    scanFolder_(path_, true);
}

void SegmentedLoopFilesStreamBase::scanFolder_(const std::string& folder, bool top) {
    boost::system::error_code error;
    fs::directory_iterator entry;
    // The top folder gets no injected fault, and any failure to list it throws.
    if (!top) {
        error = injected_look_error(folder);
    }
    if (!error) {
        entry = fs::directory_iterator(folder, error);
    }
    if (error) {
        if (!top && went_before_the_look(error)) {
            return;
        }
        throw fs::filesystem_error("cannot list the folder", folder, error);
    }
    for (const fs::directory_iterator end; entry != end;) {
        // Sub-folders are entered; links to folders, and folders that went meanwhile, are not.
        const fs::file_status linkStatus = entry->symlink_status(error);
        if (error && !went_before_the_look(error)) {
            throw fs::filesystem_error("cannot look at an entry", entry->path(), error);
        }
        std::string stamp;
        int32_t part = 0;
        uint64_t size = 0;
        if (error) {
            // Gone already.
        } else if (fs::is_directory(linkStatus)) {
            scanFolder_(entry->path().string(), false);
        } else if (parse_part_name(entry->path().filename().string(), fileName_, stamp, part) &&
                   measure_listed_part(entry->path(), size)) {
            // Records are keyed by stamp across the whole walk, so parts of one series count
            // together even when they sit in different sub-folders.
            boost::shared_ptr<FileInfo>& info = fileInfos_[stamp];
            if (!info) {
                info = boost::shared_ptr<FileInfo>(new FileInfo);
                info->dateStr = stamp.substr(0, 8);
                info->timeStr = stamp.substr(9, 6);
                info->minIndex = part;
            }
            info->splittedCount += 1;
            // Parts arrive in listing order, so the lowest number is kept by comparison.
            info->minIndex = std::min(info->minIndex, part);
            info->totalSize += size;
            fileCount_ += 1;
            totalSize_ += size;
        }
        entry.increment(error);
        if (error) {
            throw fs::filesystem_error("cannot list the folder", folder, error);
        }
    }
}

std::string SegmentedLoopFilesStreamBase::partPath_(const std::string& stamp, int32_t part) const {
    // Always directly under path_ and without leading zeros.
    return path_ + "/" + stamp + part_name_middle(fileName_) + std::to_string(part);
}

uint64_t SegmentedLoopFilesStreamBase::partRoom_() const {
    return static_cast<uint64_t>(static_cast<int64_t>(maxFileSize_));
}

bool SegmentedLoopFilesStreamBase::isOverflow_() {
    const uint64_t partSize = partRoom_();
    const uint64_t available = diskAvailableSize();
    // Disk room for one full part is checked before the rescan.
    if (partSize > available) {
        s_logger.warn_out("there is not enough disk space available (%lld)",
                          static_cast<long long>(available));
        return true;
    }
    scanPath_();
    // Reaching the limit counts as over. For example, limit 1000, total 800 and parts of 200 give
    // 1000, so the result is true.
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
