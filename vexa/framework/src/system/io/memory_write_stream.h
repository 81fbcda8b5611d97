// A write-only stream that collects bytes in a growing vector. Callers preallocate through the
// constructor; the vector is usually longer than what was written, so size() bounds the content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/io/istream.h"

namespace vexa::system::io {

class MemoryWriteStream : public IStream {
public:
    // The first `initialSize` bytes are zeros that the first writes overwrite; they do not count
    // as written.
    explicit MemoryWriteStream(size_t initialSize = 512);

    bool isOpen() override { return true; }
    bool canRead() override { return false; }
    bool canWrite() override { return true; }
    bool canSeek() override { return false; }
    void close() override {}
    bool endOfStream() override { return true; }
    int read(void*, size_t) override { return -1; }
    int write(const void* buffer, size_t length) override;
    // Memory refuses nothing: the pieces go in one after another, without being joined first.
    int writeGathered(const ByteSpan* pieces, size_t count) override;
    uint64_t tell() override { return position_; }
    void seek(SeekType origin, int offset) override;

    size_t size() const { return position_; }
    const uint8_t* buffer() const { return bytes_.data(); }
    const std::vector<uint8_t>& asByteVector() const { return bytes_; }
    // The target's result is not checked.
    void writeTo(IStream& other) const;
    // Failures are only logged.
    void writeToFile(const std::string& path) const;

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

}  // namespace vexa::system::io
