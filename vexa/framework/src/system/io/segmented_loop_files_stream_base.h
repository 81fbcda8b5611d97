// Segmented loop files keep one long byte stream as a numbered series of part files in one
// folder, "<path>/<YYYYMMDD_HHMMSS>.<fileName>.part.<n>", so that a recorder can write within
// limits on part size, part count and total size, and a reader can read one series back as one
// stream. This base holds what both sides share: the options, the folder check, the scan of the
// folder into series (grouped by their stamp), the limit test and the size queries.
//
// Other streams may write in the same folder at the same time: an entry that goes between the
// scan's listing and its look at it (another stream's rotation removed or renamed it) is passed
// over. What the folder itself refuses (it cannot be made, listed or measured, or an entry cannot
// be looked at for another reason) throws boost::filesystem::filesystem_error.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "system/io/istream.h"

namespace vexa::system::io {

class SegmentedLoopFilesStreamBase : public IStream {
public:
    struct Options {
        // At the limits the writer deletes its own oldest parts (true) or stops (false).
        bool loopSave;
        // The folder, used as given.
        std::string path;
        // The name between the stamp and ".part.", matched literally.
        std::string fileName;
        // Limits on all matching parts in the folder, other series' included.
        uint64_t maxTotalSize;
        int32_t maxFileCount;
        // A part is closed at the first split point after it has grown beyond this; it is also
        // the room kept free for the next part.
        int32_t maxFileSize;
    };

    // One series: the parts found with one stamp.
    struct FileInfo {
        std::string dateStr;  // YYYYMMDD
        std::string timeStr;  // HHMMSS
        uint64_t totalSize = 0;
        int32_t splittedCount = 0;
        int32_t minIndex = 0;
    };

    // Touches no file.
    explicit SegmentedLoopFilesStreamBase(const Options& options);

    virtual std::string filePath() const;
    // Bytes an unprivileged process may still write on the folder's file system.
    virtual uint64_t diskAvailableSize() const;
    // How many more bytes the limits and the disk allow, as of the last scan.
    virtual uint64_t streamAvailableSize() const;

protected:
    // Creates the folder (not its parents) when it is missing; true also when another stream
    // made it meanwhile. File-system errors throw.
    bool checkPath_();
    // Rebuilds the series table and the counters from the folder and its sub-folders.
    void scanPath_();
    // True when one more part of maxFileSize bytes would break the disk, size or count limit.
    bool isOverflow_();
    // The room the limit tests keep for a part: maxFileSize, a negative one widened to a size
    // larger than any disk.
    uint64_t partRoom_() const;
    // The path of part `part` of the series stamped "YYYYMMDD_HHMMSS"; the scan reads names back
    // with the parse beside it.
    std::string partPath_(const std::string& stamp, int32_t part) const;
    // Lists `folder` into the table; a sub-folder that went before it was entered lists nothing.
    void scanFolder_(const std::string& folder, bool top);

    bool loopSaveEnabled_;
    std::string path_;
    std::string fileName_;
    uint64_t maxTotalSize_;
    int32_t maxFileCount_;
    int32_t maxFileSize_;
    // By stamp "YYYYMMDD_HHMMSS", which orders them in time.
    std::map<std::string, boost::shared_ptr<FileInfo>> fileInfos_;
    int32_t fileCount_ = 0;
    uint64_t totalSize_ = 0;
};

}  // namespace vexa::system::io
