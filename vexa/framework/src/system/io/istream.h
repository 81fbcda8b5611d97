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

// One piece of a gathered write.
struct ByteSpan {
    const void* data;
    size_t length;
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
    // The pieces one after another, as one write of their joined bytes (a stream that refuses a
    // write whole refuses all of them): their total length or what write() reports, -1 beyond
    // 2^31-1 bytes. This one joins them in a buffer; a stream that can take them as they are
    // saves the copy.
    virtual int writeGathered(const ByteSpan* pieces, size_t count);

    // Throws std::runtime_error unless exactly `length` bytes were read; never retries.
    void exactRead(void* buffer, size_t length);
    // Throws std::runtime_error unless exactly `length` bytes were written; never retries.
    void exactWrite(const void* buffer, size_t length);
};

// The pieces' total length, SIZE_MAX when it exceeds what one write may move (2^31-1 bytes).
size_t gathered_length(const ByteSpan* pieces, size_t count);

}  // namespace vexa::system::io
