/*
 * Wraps a stdio FILE as a stream whose writes either land whole or mark the stream refused. Once a
 * write, flush or injected fault fails, later writes take nothing, so no bytes land behind a gap,
 * and close reports the loss. size_ tracks the file length: it is measured at open, grown by each
 * complete write and re-measured in endOfStream for read-write streams. error_ keeps the first
 * error seen, and every file operation first asks the fault hook so tests can fail it.
 */
#include "system/io/file_stream.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "system/io/file_faults.h"
#include "system/util/file_utils.h"
#include "system/util/log_scope.h"
#include "system/util/string_utils.h"

// Logs failures and end-of-file reads, with filename_ in each message.
static vexa::system::util::LogScope s_logger("vexa.system.io.FileStream");

namespace vexa::system::io {

namespace {

// Logged in place of strerror when the loss came from a refusal in an earlier call, not from the
// operation at hand.
const char* const kEarlierWriteFailed = "an earlier write failed";

// One row per open mode: the fopen text for narrow and wide paths, and the readable_/writable_
// flags it gives.
struct ModeInfo {
    const char* text;
    const wchar_t* wideText;
    bool readable;
    bool writable;
};

// Null for a mode outside the table.
const ModeInfo* mode_info(OpenFileMode mode) {
    static const ModeInfo kModes[] = {
        {"rb", L"rb", true, false}, {"wb", L"wb", false, true},   {"rb+", L"rb+", true, true},
        {"ab", L"ab", false, true}, {"wbx", L"wbx", false, true},
    };
    // Indexing by mode - OpenFileModeRead relies on the modes running consecutively from
    // OpenFileModeRead to OpenFileModeCreate in the table's row order.
    if (mode < OpenFileModeRead || mode > OpenFileModeCreate) {
        return nullptr;
    }
    return &kModes[mode - OpenFileModeRead];
}

// Leaves the position at the end; callers that need it elsewhere seek back.
int64_t measure_end(FILE* file) {
    fseeko(file, 0, SEEK_END);
    return static_cast<int64_t>(ftello(file));
}

}  // namespace

// The qualified call runs this class's close, not an override.
FileStream::~FileStream() {
    FileStream::close();
}

// Any open file is closed first, and filename_ is set even when the mode is rejected and nothing
// opens.
bool FileStream::open(const std::string& path, OpenFileMode mode) {
    close();
    filename_ = path;
    const ModeInfo* info = mode_info(mode);
    if (info == nullptr) {
        return false;
    }
    return openWithModeText_(mode, fopen(path.c_str(), info->text));
}

bool FileStream::open(const std::wstring& path, OpenFileMode mode) {
    close();
    std::string narrow;
    // The UTF-8 form serves only logging and the fault hook; the file itself opens through the
    // wide path.
    util::wcs_to_utf8(narrow, path);
    filename_ = narrow;
    const ModeInfo* info = mode_info(mode);
    if (info == nullptr) {
        return false;
    }
    return openWithModeText_(mode, util::file_open(path, info->wideText));
}

bool FileStream::openWithModeText_(OpenFileMode mode, FILE* file) {
    // A null FILE (the open failed) leaves the stream closed and returns false.
    if (file == nullptr) {
        return false;
    }
    const ModeInfo* info = mode_info(mode);
    file_ = file;
    open_ = true;
    // A fresh open starts with no recorded error and no refusal, whatever the previous file ended
    // with.
    error_ = 0;
    refusedByFile_ = false;
    readable_ = info->readable;
    writable_ = info->writable;
    switch (mode) {
        case OpenFileModeWrite:
        case OpenFileModeCreate:
            // Write and create start from an empty file, so no measuring is needed.
            size_ = 0;
            break;
        case OpenFileModeAppend:
            // Appending writes at the end whatever the position, so the position stays there.
            size_ = measure_end(file_);
            break;
        default:
            // Read and read-write modes measure the length and return to the start, where reading
            // begins.
            size_ = measure_end(file_);
            fseeko(file_, 0, SEEK_SET);
            break;
    }
    return true;
}

void FileStream::close() {
    closeChecked();
}

// Returns true with no file, and false when the close fails or any earlier write was refused;
// either way the stream ends closed with all state cleared.
bool FileStream::closeChecked() {
    if (file_ == nullptr) {
        return true;
    }
    // fclose flushes the rest of the buffer; an earlier refusal may have dropped bytes already.
    const bool failedBefore = writable_ && refused_();
    const int fault =
        writable_ ? detail::injected_fault(detail::FileOperation::close, filename_) : 0;
    const bool closed = fclose(file_) == 0 && fault == 0;
    // An injected fault wins over whatever errno fclose left.
    const int error = fault != 0 ? fault : errno;
    if (!closed) {
        // Only the first error is kept, so a close error never hides an earlier write error.
        noteError_(error);
    }
    if (failedBefore || !closed) {
        s_logger.warn_out("failed to close file %s, error %s", filename_.c_str(),
                          failedBefore ? kEarlierWriteFailed : std::strerror(error));
    }
    file_ = nullptr;
    open_ = false;
    readable_ = false;
    writable_ = false;
    refusedByFile_ = false;
    size_ = 0;
    return closed && !failedBefore;
}

bool FileStream::endOfStream() {
    if (!readable_) {
        return true;
    }
    const int64_t position = static_cast<int64_t>(ftello(file_));
    // Writes may have grown the file past size_, so a read-write stream re-measures and then puts
    // the position back.
    if (writable_) {
        size_ = measure_end(file_);
        fseeko(file_, position, SEEK_SET);
    }
    return position >= size_;
}

int FileStream::read(void* buffer, size_t length) {
    if (!readable_) {
        return -1;
    }
    // Counts travel as signed 32-bit values; a longer request moves what fits.
    if (length > INT_MAX) {
        length = INT_MAX;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    // fread is repeated until the request is met; a zero return (end of file or an error) ends the
    // loop with the count so far, possibly 0.
    while (done < length) {
        const size_t chunk = fread(bytes + done, 1, length - done, file_);
        if (chunk == 0) {
            s_logger.info_out("read file %s reach end of file", filename_.c_str());
            break;
        }
        done += chunk;
    }
    return static_cast<int>(done);
}

int FileStream::write(const void* buffer, size_t length) {
    // Clamped so the byte count fits the int return value; longer input is written only up to
    // INT_MAX bytes.
    const ByteSpan piece{buffer, length > INT_MAX ? INT_MAX : length};
    return writeGathered(&piece, 1);
}

int FileStream::writeGathered(const ByteSpan* pieces, size_t count) {
    if (!writable_) {
        return -1;
    }
    const size_t total = gathered_length(pieces, count);
    // A total of SIZE_MAX from gathered_length is rejected with -1 before anything is written.
    if (total == SIZE_MAX) {
        return -1;
    }
    // After a refusal nothing more goes in, so that nothing lands behind a gap.
    if (refused_()) {
        s_logger.warn_out("failed to write to file %s, error %s", filename_.c_str(),
                          kEarlierWriteFailed);
        return 0;
    }
    if (const int fault = detail::injected_fault(detail::FileOperation::write, filename_)) {
        // As a disk that runs out inside the write: some of the bytes are taken.
        if (count > 0) {
            // Half the first piece goes in, for example 3 bytes of a 7-byte piece, before the
            // stream is refused.
            fwrite(pieces[0].data, 1, pieces[0].length / 2, file_);
        }
        refuse_(fault);
        s_logger.warn_out("failed to write to file %s, error %08x", filename_.c_str(),
                          static_cast<unsigned>(fault));
        return 0;
    }
    // A piece that fails partway returns 0 with the earlier pieces already written, and size_
    // stays unchanged.
    for (size_t i = 0; i < count; ++i) {
        if (!writePiece_(static_cast<const unsigned char*>(pieces[i].data), pieces[i].length)) {
            return 0;
        }
    }
    // size_ grows only after every piece went in.
    size_ += static_cast<int64_t>(total);
    return static_cast<int>(total);
}

bool FileStream::writePiece_(const unsigned char* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        // Cleared first, so that the error logged is this write's.
        errno = 0;
        // fwrite may take fewer bytes than asked; the loop continues from where it stopped.
        const size_t chunk = fwrite(bytes + done, 1, length - done, file_);
        const int error = errno;
        // The buffer may take the bytes after an earlier flush of it failed: the error flag,
        // not the count, tells whether the file is still whole.
        if (chunk == 0 || refused_()) {
            // Marks the stream refused, so every later write and flush reports failure.
            refuse_(error);
            s_logger.warn_out("failed to write to file %s, error %08x", filename_.c_str(),
                              static_cast<unsigned>(error));
            return false;
        }
        done += chunk;
    }
    return true;
}

uint64_t FileStream::tell() {
    if (!canSeek()) {
        throw std::runtime_error("Stream can not seek");
    }
    return static_cast<uint64_t>(ftello(file_));
}

void FileStream::seek(SeekType origin, int offset) {
    if (!canSeek()) {
        throw std::runtime_error("Stream can not seek");
    }
    static const int kWhence[] = {SEEK_SET, SEEK_END, SEEK_CUR};
    // The cast turns negative origins into large values, so one comparison rejects both ends
    // before kWhence is indexed; kWhence's order must match SeekType's.
    if (static_cast<uint32_t>(origin) > SeekTypeCurrent) {
        throw std::invalid_argument("type");
    }
    // The offset is an int, so one seek moves at most INT_MAX bytes from its origin.
    fseeko(file_, static_cast<off_t>(offset), kWhence[origin]);
}

// Throws for a stream that cannot write; returns false when this flush or any earlier write
// failed.
bool FileStream::flush() {
    if (!canWrite()) {
        throw std::runtime_error("Stream can not write");
    }
    // A buffer whose write failed is dropped, so a later flush finds nothing to fail on: the
    // error flag keeps the loss.
    const int fault = detail::injected_fault(detail::FileOperation::flush, filename_);
    const bool flushed = fflush(file_) == 0 && fault == 0;
    const int error = fault != 0 ? fault : errno;
    if (!flushed) {
        // A failed flush refuses the stream just as a failed write does.
        refuse_(error);
    }
    if (!flushed || refused_()) {
        s_logger.warn_out("failed to flush file %s, error %s", filename_.c_str(),
                          flushed ? kEarlierWriteFailed : std::strerror(error));
        return false;
    }
    return true;
}

void FileStream::noteError_(int error) {
    // Keeps the first error only; later ones are dropped.
    if (error_ == 0) {
        error_ = error;
    }
}

void FileStream::refuse_(int error) {
    noteError_(error);
    refusedByFile_ = true;
}

bool FileStream::refused_() const {
    // Either this class refused the stream or stdio set the FILE's error flag; checking both
    // catches failures stdio saw while buffering.
    return refusedByFile_ || ferror(file_) != 0;
}

}  // namespace vexa::system::io
