// The byte stream every binary form is read from and written to. Implementations report what
// they could transfer; exactRead/exactWrite turn a short transfer into an exception.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa::system::io {

enum SeekType : int32_t {
    SeekTypeBegin = 0,
    SeekTypeEnd = 1,
    SeekTypeCurrent = 2,
};

class IStream {
public:
    virtual ~IStream() = default;

    virtual bool isOpen() = 0;
    virtual bool canRead() = 0;
    virtual bool canWrite() = 0;
    virtual bool canSeek() = 0;
    virtual void close() = 0;
    virtual bool endOfStream() = 0;
    // Bytes read, or -1 when the stream cannot read. One call moves at most 2^31-1 bytes.
    virtual int read(void* buffer, size_t length) = 0;
    // Bytes written, or -1 when the stream cannot write.
    virtual int write(const void* buffer, size_t length) = 0;
    virtual uint64_t tell() = 0;
    virtual void seek(SeekType origin, int offset) = 0;

    // Throws std::runtime_error unless exactly `length` bytes were read; never retries.
    void exactRead(void* buffer, size_t length);
    // Throws std::runtime_error unless exactly `length` bytes were written; never retries.
    void exactWrite(const void* buffer, size_t length);
};

}  // namespace vexa::system::io
