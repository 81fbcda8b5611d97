// A stream over a byte vector owned by the caller: reads all-or-nothing from its start, writes
// always append at its end. The vector must outlive the adaptor.
#pragma once

#include <cstdint>
#include <vector>

#include "system/io/istream.h"

namespace vexa::system::serialization {

class BufferStreamAdaptor : public io::IStream {
public:
    explicit BufferStreamAdaptor(std::vector<uint8_t>* bytes) : bytes_(bytes) {}

    bool isOpen() override { return true; }
    bool canRead() override { return true; }
    bool canWrite() override { return true; }
    bool canSeek() override { return false; }
    void close() override {}
    bool endOfStream() override { return position_ >= bytes_->size(); }
    // Reads nothing and returns 0 unless all `length` bytes are there.
    int read(void* buffer, size_t length) override;
    int write(const void* buffer, size_t length) override;
    uint64_t tell() override { return position_; }
    void seek(io::SeekType origin, int offset) override;

private:
    std::vector<uint8_t>* bytes_;
    size_t position_ = 0;
};

}  // namespace vexa::system::serialization
