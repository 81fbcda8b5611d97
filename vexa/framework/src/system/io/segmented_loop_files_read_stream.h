// Reads one series of part files (segmented_loop_files_stream_base.h), chosen by its stamp, as
// one read-only stream: reading moves from part to part, and positions over the whole series map
// onto a part and an offset in it. The folder is scanned once, when the stream is made; part
// sizes are measured when a series is opened. Seekable exactly while a series is open.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "system/io/segmented_loop_files_stream_base.h"

namespace vexa::system::io {

class FileStream;

class SegmentedLoopFilesReadStream : public SegmentedLoopFilesStreamBase {
public:
    // Creates the folder when it is missing and scans it.
    explicit SegmentedLoopFilesReadStream(const Options& options);
    ~SegmentedLoopFilesReadStream() override;

    bool isOpen() override { return isOpen_; }
    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool canSeek() override { return isOpen_; }
    void close() override;
    // Throws std::runtime_error "Stream can not seek" while closed.
    bool endOfStream() override;
    // The bytes copied (0 at the end of the series), -1 while closed or when nothing could be
    // read; a part that fails after some bytes were copied ends the call with those bytes.
    int read(void* buffer, size_t length) override;
    int write(const void*, size_t) override { return -1; }
    uint64_t tell() override { return tellEx(); }
    void seek(SeekType type, int offset) override { seekEx(type, offset); }

    // The series found by the scan, oldest first; the records are shared.
    std::vector<boost::shared_ptr<FileInfo>> getFileList() const;
    // Opens the series of this stamp ("YYYYMMDD", "HHMMSS"): its parts must follow each other
    // from the lowest number on until its recorded size is covered; the first missing one is
    // logged.
    virtual bool open(std::string date, std::string time);
    // The position in the whole series; throws std::runtime_error "Stream can not seek" while
    // closed.
    uint64_t tellEx();
    // From the beginning, the end or the current position; a target at the end of a part opens
    // the next one, and the series' size itself is its end. Throws std::runtime_error when closed,
    // for another type, out of the range [0, size()] or when the part cannot be opened (which
    // closes the stream).
    void seekEx(SeekType type, long offset);
    // The open series' size, 0 while closed.
    uint64_t size() const;

private:
    bool checkFileLogInfoValid_();
    std::string getFileName_(int32_t part) const;
    bool openFile_();

    std::atomic<bool> isOpen_{false};
    boost::shared_ptr<FileInfo> current_;
    std::vector<uint64_t> partSizes_;
    boost::shared_ptr<FileStream> file_;
    int32_t currentPart_ = -1;
};

}  // namespace vexa::system::io
