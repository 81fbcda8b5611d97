// Writes one byte stream as a series of part files (segmented_loop_files_stream_base.h) that
// share one stamp and are numbered from 1. The caller writes freely and calls markSplit() where
// a new part may begin; a part ends at the first such point after it has grown beyond
// maxFileSize. Before each new part the folder is tested against the limits: with loopSave the
// stream gives up its own oldest parts, otherwise it stops. Parts are only ever created new: a
// name that exists belongs to someone else and is never truncated.
//
// A byte stream that cannot be read from the middle (a record stream, whose header and
// descriptions stand in its first part) sets a lead-in: the bytes a reading needs before any
// other. The stream keeps it for the life of the series, also once whoever set it is gone.
//
// What the series keeps, whatever the disk does: at every moment, after any sequence of writes,
// flushes, splits, refusals (no room, any other error), kills, the end of whoever set the lead-in
// and close(), the parts on disk read from the first on as the lead-in (where the first part
// holding it was given up) and then one unbroken run of whole writes; the run holds every write
// confirmed (by a flush, split or close that succeeded) from its first on, the newest confirmed
// among them, and after close() every write reported written is in it or reported dropped.
// The code follows from these rules:
// - Room is made only by giving up the oldest parts, and only parts older than the newest one
//   that holds confirmed bytes: never the part being written, nor the part just closed while the
//   part after it holds nothing confirmed.
// - With a lead-in, the oldest part goes only by being replaced by a part with the lead-in alone,
//   written whole beside the parts before it takes the oldest one's name in one rename; when the
//   lead-in cannot be written, the part stays.
// - When nothing may be given up, the limits give way (the series holds one part more than they
//   allow) and what the disk refuses is refused: a loop series without room waits, keeping the
//   bytes it took, and writes them again once there is room; any other refusal, and a full disk
//   without loop saving, stop the series.
// - A part ends where its bytes were last whole: what a refusal may have cut is cut back before
//   the part is written to again.
// - Bytes that write() took and that never reach the disk (the series stopped, or closed while
//   waiting for room) are reported: an error line names how many, and droppedBytes() counts them.
// - The file the new lead-in is written to is created for it alone, so whatever else holds its
//   name is never opened.
//
// A series is one stream's alone. Other streams of the same name may write in the folder at the
// same time (a recorder restarted beside its killed self, a second recorder), and a stream never
// truncates, writes into, renames over or removes a file that another stream wrote, live or dead:
// - A new series takes the first stamp, from the clock's second on, that no file of its name in
//   the folder carries: no part (in sub-folders too), lead-in or lock. So a stream started in the
//   same second as another, or beside a dead one's parts, moves on by a second at a time.
// - A stream takes its stamp by creating "<stamp>.<fileName>.lock" and holds a lock on it (flock)
//   from then until the stream is destroyed; the kernel lets the lock go when the process ends,
//   however it ends (a child forked meanwhile holds it too). Two streams never take one stamp:
//   only one can create the file. Where the file system has no such locks, the file alone holds
//   the stamp, and open() removes nothing there.
// - open() removes the lead-in files and locks that a stream of its name left when it was killed,
//   and only those: it takes each such stamp's lock first, so it never removes what a live
//   stream holds.
// - Parts are only ever created new, and the stream gives up, renames and cuts back only its own.
//
// What throws, and what the stream keeps then: open() and markSplit() throw
// boost::filesystem::filesystem_error when the folder cannot be made, listed or measured (the
// limit test, and at open the choice of the stamp). After open() has thrown the stream is closed
// and has made no part. After markSplit() has thrown, the part just closed holds every write
// confirmed and the stream waits for its next part: writes are refused until a write() or flush()
// makes it. write(), writeGathered(), flush(), close() and the destructor never throw; a folder
// error when they try the next part again keeps the stream waiting. diskAvailableSize() and
// streamAvailableSize() throw as the space query does. An entry that goes between a listing and
// the look at it is none of these: it is passed over.
#pragma once

#include <atomic>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "system/io/segmented_loop_files_stream_base.h"

namespace vexa::system::io {

class FileStream;

namespace detail {

// A seam for tests of streams that start in the same second: the clock a new series reads its
// stamp from. Null (the default) is the system's clock.
using StampClock = std::time_t (*)();
void set_stamp_clock(StampClock clock);

}  // namespace detail

class SegmentedLoopFilesWriteStream : public SegmentedLoopFilesStreamBase {
public:
    // Touches no file.
    explicit SegmentedLoopFilesWriteStream(const Options& options);
    // Lets the series' stamp go (see above); closes nothing else.
    ~SegmentedLoopFilesWriteStream() override;
    SegmentedLoopFilesWriteStream(const SegmentedLoopFilesWriteStream&) = delete;
    SegmentedLoopFilesWriteStream& operator=(const SegmentedLoopFilesWriteStream&) = delete;

    bool isOpen() override { return isOpen_; }
    bool canRead() override { return false; }
    bool canWrite() override { return true; }
    bool canSeek() override { return false; }
    // Closes the current part; a later open() goes on with the next number of the series.
    void close() override;
    bool endOfStream() override { return false; }
    int read(void*, size_t) override { return -1; }
    // To the current part: the length, 0 when refused (nothing of it is kept), -1 while closed.
    int write(const void* data, size_t length) override;
    // As write(), the pieces taken or refused together.
    int writeGathered(const ByteSpan* pieces, size_t count) override;
    uint64_t tell() override { return 0; }
    void seek(SeekType, int) override {}

    // Creates the folder when missing and the next part: the first one of a new series under a
    // stamp of its own. False when the stream is open already, a limit is already reached or the
    // part cannot be created. Throws on folder errors (see above).
    virtual bool open();
    // Starts the next part when the current one holds more than maxFileSize bytes. A part whose
    // close fails stops the stream, as a split that cannot make room does. Throws on folder
    // errors (see above).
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
    // An empty function keeps the lead-in as it stands now, as bytes: the parts written so far
    // still need it in front of them once their first part is given up.
    void setLeadIn(LeadIn leadIn);

private:
    bool createFile_();
    std::string genFileName_();
    // Takes the stamp of a new series (see above); false when none could be taken.
    bool genFilePrefix_();
    // The stamps that files of this name in the folder carry.
    std::vector<std::string> stampsInUse_();
    // Lets the series' stamp go: the lock file is removed and its lock released.
    void releaseStamp_();
    std::string lockPath_(const std::string& stamp) const;
    void split_();
    // The split failed on the folder: the next part waits, as it does for room.
    void waitForFolder_(const char* what);
    // Logs why the series ends here and closes the stream.
    void stop_(const char* reason);
    // Whether the oldest part may be given up: a later part holds confirmed bytes.
    bool mayGiveUpOldest_() const;
    bool loopSave_();
    // Puts a part with the current lead-in alone in the place of the oldest part.
    bool replaceOldestByLeadIn_();
    // Writes the lead-in to a new file beside the parts and moves it onto `target`; 0 or the
    // system's error.
    int placeNewLeadIn_(const std::vector<uint8_t>& bytes, const std::string& target);
    bool removeFile_(const std::string& name);
    // Removes the lead-in files and locks that killed streams of this name left in the folder.
    void removeLeftTemporaries_();
    // Pushes the current part's buffer out and counts its bytes, and `more` taken after them,
    // as whole on disk.
    bool confirm_(size_t more = 0);
    // Counts and reports the bytes taken and not kept.
    void drop_(size_t bytes, int error);
    // What a loop series without room on the disk waits to do once there is; a series whose
    // split met a folder error also waits for its next part.
    enum class RoomWait { none, toWriteAgain, forNextPart };

    // After the current part refused bytes: takes it back to its last whole point and writes the
    // bytes taken since again, then `pieces` (those of the write that met the refusal), giving up
    // the oldest parts while the disk is full. When the disk has no room to make, a loop series
    // keeps the bytes taken and waits; otherwise the stream stops with `reason` when the bytes
    // cannot be made to fit, and reports those taken as dropped.
    bool recover_(const char* reason, const ByteSpan* pieces = nullptr, size_t count = 0);
    void waitForRoom_(RoomWait waiting);
    // Tries again what waits for room; true when the stream has a part to write to after it.
    bool resumeAfterNoRoom_();

    // The parts this stream made and has not deleted, oldest first; the last is the current one.
    std::deque<boost::shared_ptr<FileStream>> files_;
    int32_t partNumber_ = 1;
    std::atomic<bool> isOpen_{false};
    std::string prefix_;
    // The descriptor of the series' lock file, held locked for the stream's life; -1 before the
    // stamp is taken.
    int stampLock_ = -1;
    LeadIn leadIn_;
    // The part in front of files_ that holds a lead-in alone ("" when there is none), and its
    // bytes: a later lead-in that starts with them only adds to that part.
    std::string leadInPart_;
    std::vector<uint8_t> leadInBytes_;
    // The current part's bytes known to be on disk, and those taken since (of earlier writes),
    // kept to be written again when the disk refuses them.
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
