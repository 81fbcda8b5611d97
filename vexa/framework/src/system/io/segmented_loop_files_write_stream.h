// Writes one byte stream as a series of part files (segmented_loop_files_stream_base.h) that
// share one stamp and are numbered from 1. The caller writes freely and calls markSplit() where
// a new part may begin; a part ends at the first such point after it has grown beyond
// maxFileSize. Before each new part the folder is tested against the limits: with loopSave the
// stream deletes its own oldest parts until the next one fits, otherwise it stops. Parts are
// only ever created new: a name that exists belongs to someone else and is never truncated.
//
// A byte stream that cannot be read from the middle (a record stream, whose header and
// descriptions stand in its first part) sets a lead-in: then the oldest part that loop saving
// gives up is replaced by a part with the lead-in alone, and a part that starts the series anew
// begins with it, so what is left always reads from its first part on. The new lead-in is whole
// on disk before anything is deleted; when it cannot be written, the series stops as it stands.
//
// A disk that refuses bytes for want of room is met by loop saving too: the current part goes
// back to its last whole point, the oldest part is given up and the refused bytes are written
// again. When nothing of its own can be given up (its only part is the current one, or the new
// lead-in finds no room either), a loop series waits for room: the write that met the full disk
// and those after it are refused, the stream stays open, and once there is room the bytes taken
// before the refusal are written again and the series goes on. Any other refusal (an I/O error,
// a file-size limit), and a full disk without loop saving, stop the series; every part then ends
// where its bytes were last whole. The new lead-in is written to a file created for it alone
// beside the parts: whatever else holds that name is never opened.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "system/io/segmented_loop_files_stream_base.h"

namespace vexa::system::io {

class FileStream;

class SegmentedLoopFilesWriteStream : public SegmentedLoopFilesStreamBase {
public:
    // Touches no file.
    explicit SegmentedLoopFilesWriteStream(const Options& options);
    ~SegmentedLoopFilesWriteStream() override;

    bool isOpen() override { return isOpen_; }
    bool canRead() override { return false; }
    bool canWrite() override { return true; }
    bool canSeek() override { return false; }
    // Closes the current part; a later open() goes on with the next number of the series.
    void close() override;
    bool endOfStream() override { return false; }
    int read(void*, size_t) override { return -1; }
    // To the current part; -1 while closed.
    int write(const void* data, size_t length) override;
    uint64_t tell() override { return 0; }
    void seek(SeekType, int) override {}

    // Creates the folder when missing and the next part. False when the stream is open already,
    // a limit is already reached or the part cannot be created.
    virtual bool open();
    // Starts the next part when the current one holds more than maxFileSize bytes. A part whose
    // close fails stops the stream, as a split that cannot make room does.
    virtual void markSplit();
    // Pushes what the current part buffers to its file. False when there is no part to write or
    // the bytes could not be made to fit (the stream has stopped then).
    virtual bool flush();
    // The series' stamp, "" before its first part.
    virtual std::string fileNamePrefix() const;
    // Bytes that write() took and that never reached the disk, since the stream was made.
    uint64_t droppedBytes() const { return dropped_; }

    // Writes what a reading of the series needs before its first byte into a new part; false
    // when the part refused it.
    using LeadIn = std::function<bool(IStream& part)>;
    // An empty function removes the lead-in; the parts made so far stay.
    void setLeadIn(LeadIn leadIn);

private:
    bool createFile_();
    std::string genFileName_();
    void genFilePrefix_();
    void split_();
    // Logs why the series ends here and closes the stream.
    void stop_(const char* reason);
    bool loopSave_();
    // Puts a part with the current lead-in alone in the place of the oldest part.
    bool replaceOldestByLeadIn_();
    bool removeFile_(const std::string& name);
    // Pushes the current part's buffer out and counts its bytes as whole on disk.
    bool confirm_();
    // What a loop series without room on the disk waits to do once there is.
    enum class RoomWait { none, toWriteAgain, forNextPart };

    // After the current part refused bytes: takes it back to its last whole point and writes the
    // bytes since again, giving up the oldest parts while the disk is full. Of those bytes the
    // first `accepted` were taken by writes reported done; the rest belong to the write that met
    // the refusal. When the disk has no room to make, a loop series keeps the accepted bytes and
    // waits; otherwise the stream stops with `reason` when the bytes cannot be made to fit.
    bool recover_(const char* reason, size_t accepted);
    void waitForRoom_(RoomWait waiting);
    // Tries again what waits for room; true when the stream has a part to write to after it.
    bool resumeAfterNoRoom_();

    // The parts this stream made and has not deleted, oldest first; the last is the current one.
    std::deque<boost::shared_ptr<FileStream>> files_;
    int32_t partNumber_ = 1;
    std::atomic<bool> isOpen_{false};
    std::string prefix_;
    LeadIn leadIn_;
    // The part in front of files_ that holds a lead-in alone ("" when there is none), and its
    // bytes: a later lead-in that starts with them only adds to that part.
    std::string leadInPart_;
    std::vector<uint8_t> leadInBytes_;
    // The current part's bytes known to be on disk, and those written to it since, kept to be
    // written again when the disk refuses them.
    uint64_t confirmed_ = 0;
    std::string pending_;
    RoomWait waiting_ = RoomWait::none;
    // While a wait is tried again: a further wait is no news for the log.
    bool retryingForRoom_ = false;
    // The system's error of the last refused lead-in, 0 when it was written.
    int refusal_ = 0;
    uint64_t dropped_ = 0;
};

}  // namespace vexa::system::io
