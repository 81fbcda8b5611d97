// A read-only, seekable stream over a byte buffer: either its own copy or the caller's bytes read
// in place (optionally released by the stream when it is destroyed).
#pragma once

#include <cstdint>
#include <vector>

#include "system/io/istream.h"

namespace vexa::system::io {

class MemoryReadStream : public IStream {
public:
    enum MemoryReadStreamFlag : int32_t {
        MemoryReadStreamFlagCopy = 0,
        MemoryReadStreamFlagReference = 1,
        MemoryReadStreamFlagFree = 2,         // released with free() on destruction
        MemoryReadStreamFlagDeleteArray = 3,  // released with delete[] on destruction
    };

    explicit MemoryReadStream(std::vector<uint8_t>&& bytes);
    // A vector's storage belongs to the vector: every flag but Copy reads it in place and the
    // stream never releases it.
    MemoryReadStream(const std::vector<uint8_t>& bytes, MemoryReadStreamFlag flag);
    MemoryReadStream(const void* data, size_t length,
                     MemoryReadStreamFlag flag = MemoryReadStreamFlagCopy);
    ~MemoryReadStream() override;
    MemoryReadStream(const MemoryReadStream&) = delete;
    MemoryReadStream& operator=(const MemoryReadStream&) = delete;

    bool isOpen() override { return true; }
    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool canSeek() override { return true; }
    void close() override {}
    bool endOfStream() override { return position_ >= size_; }
    int read(void* buffer, size_t length) override;
    int write(const void*, size_t) override { return -1; }
    uint64_t tell() override { return position_; }
    // From the end a positive offset moves back; the result is clamped to [0, size].
    void seek(SeekType origin, int offset) override;

    size_t size() const { return size_; }
    const uint8_t* buffer() const { return data_; }

private:
    void copyFrom_(const void* data, size_t length);

    MemoryReadStreamFlag flag_;
    bool ownsCopy_ = false;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::vector<uint8_t> copy_;
    size_t position_ = 0;
};

}  // namespace vexa::system::io
