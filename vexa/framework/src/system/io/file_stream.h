// A byte stream over a C standard-library file, opened by path and mode. Reads and writes loop
// until the whole length has moved or the file refuses more; failures are logged, not thrown.
// Writes go through the C library's buffer, so a file that refuses bytes (a full disk) may show
// it only when the buffer goes out: a writer that must know its bytes arrived ends with flush()
// or closeChecked().
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "system/io/istream.h"

namespace vexa::system::io {

enum OpenFileMode : int32_t {
    OpenFileModeRead = 1,       // "rb"
    OpenFileModeWrite = 2,      // "wb"
    OpenFileModeReadWrite = 3,  // "rb+"
    OpenFileModeAppend = 4,     // "ab"
    OpenFileModeCreate = 5,     // "wbx": a new file only, never one that exists
};

class FileStream : public IStream {
public:
    FileStream() = default;
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool open(const std::string& path, OpenFileMode mode);
    bool open(const std::wstring& path, OpenFileMode mode);

    bool isOpen() override { return open_; }
    bool canRead() override { return readable_; }
    bool canWrite() override { return writable_; }
    bool canSeek() override { return open_; }
    // A close that fails is logged; closeChecked() also answers it.
    void close() override;
    bool endOfStream() override;
    int read(void* buffer, size_t length) override;
    // `length`, or 0 (logged) when the file refused these bytes or any written before: after a
    // refusal the stream stays failed, so nothing lands behind a gap.
    int write(const void* buffer, size_t length) override;
    // The pieces one after another through the C library's buffer, without joining them; the
    // total, or 0 (logged) as write() refuses.
    int writeGathered(const ByteSpan* pieces, size_t count) override;
    uint64_t tell() override;
    void seek(SeekType origin, int offset) override;

    // Pushes buffered output to the file; false, logged with the file name, when the file
    // refused it or refused an earlier write. Throws when the stream cannot write.
    bool flush();
    // Closes the file and answers whether every byte written since open reached it (true for a
    // stream that is not open); a failure is logged with the file name.
    bool closeChecked();
    // The system's error (errno) of the first refusal since open: of the write, flush or close
    // that met it; 0 when none. Kept after close, so that a writer can tell a full disk from
    // another refusal once the file is closed.
    int lastError() const { return error_; }
    int64_t size() const { return size_; }
    std::string filename() const { return filename_; }

private:
    bool openWithModeText_(OpenFileMode mode, FILE* file);
    // False, logged, when the file refused the bytes.
    bool writePiece_(const unsigned char* bytes, size_t length);
    // Keeps the first refusal's error.
    void noteError_(int error);
    // Keeps the error and fails every later write, flush and close of this file.
    void refuse_(int error);
    // Whether the file refused bytes since open.
    bool refused_() const;

    std::string filename_;
    bool open_ = false;
    bool readable_ = false;
    bool writable_ = false;
    int64_t size_ = 0;
    int error_ = 0;
    // A refusal the C library's error flag does not show (one a test made).
    bool refusedByFile_ = false;
    FILE* file_ = nullptr;
};

}  // namespace vexa::system::io
