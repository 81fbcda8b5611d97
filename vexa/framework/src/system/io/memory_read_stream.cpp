/*
 * Reads from a byte buffer that the stream either copies into copy_ or uses in place, with
 * position_ kept within [0, size_]. In copy mode data_ points into copy_, so the pointer lives and
 * dies with the vector. The Free and DeleteArray modes leave releasing the caller's pointer to the
 * destructor.
 */
#include "system/io/memory_read_stream.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace vexa::system::io {

// The bytes are copied out of the moved-in vector; its storage is not adopted.
MemoryReadStream::MemoryReadStream(std::vector<uint8_t>&& bytes) : flag_(MemoryReadStreamFlagCopy) {
    copyFrom_(bytes.data(), bytes.size());
}

MemoryReadStream::MemoryReadStream(const std::vector<uint8_t>& bytes, MemoryReadStreamFlag flag)
    : flag_(flag == MemoryReadStreamFlagCopy ? MemoryReadStreamFlagCopy
                                             : MemoryReadStreamFlagReference) {
    if (flag_ == MemoryReadStreamFlagCopy) {
        copyFrom_(bytes.data(), bytes.size());
    } else {
        data_ = bytes.data();
        size_ = bytes.size();
    }
}

MemoryReadStream::MemoryReadStream(const void* data, size_t length, MemoryReadStreamFlag flag)
    : flag_(flag) {
    if (flag_ == MemoryReadStreamFlagCopy) {
        copyFrom_(data, length);
    } else {
        data_ = static_cast<const uint8_t*>(data);
        size_ = length;
    }
}

MemoryReadStream::~MemoryReadStream() {
    // A copy is released by its vector, and an empty buffer is left alone.
    if (ownsCopy_ || size_ == 0) {
        return;
    }
    if (flag_ == MemoryReadStreamFlagFree) {
        std::free(const_cast<uint8_t*>(data_));
    } else if (flag_ == MemoryReadStreamFlagDeleteArray) {
        delete[] data_;
    }
}

void MemoryReadStream::copyFrom_(const void* data, size_t length) {
    ownsCopy_ = true;
    // An empty source leaves data_ null and size_ 0; read then copies nothing.
    if (length == 0) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    copy_.assign(bytes, bytes + length);
    data_ = copy_.data();
    size_ = length;
}

int MemoryReadStream::read(void* buffer, size_t length) {
    // position_ never passes size_, because seek clamps and read advances only by count, so the
    // subtraction cannot wrap. For example, size 10, position 8 and length 5 give 2 bytes.
    const size_t count = std::min({length, size_ - position_, size_t(INT_MAX)});
    if (count > 0) {
        std::memcpy(buffer, data_ + position_, count);
        position_ += count;
    }
    return static_cast<int>(count);
}

void MemoryReadStream::seek(SeekType origin, int offset) {
    // 64-bit arithmetic: the same targets as 32-bit for every buffer below 2 GiB, without
    // overflow above.
    int64_t target;
    switch (origin) {
        case SeekTypeBegin:
            target = offset;
            break;
        case SeekTypeEnd:
            target = static_cast<int64_t>(size_) - offset;
            break;
        case SeekTypeCurrent:
            target = static_cast<int64_t>(position_) + offset;
            break;
        default:
            return;
    }
    // Targets before the start land on 0 and targets past the end land on size_. From the end of
    // 10 bytes, an offset of 3 gives 7 and an offset of -4 gives 10.
    position_ = target < 0 ? 0 : std::min(static_cast<size_t>(target), size_);
}

}  // namespace vexa::system::io
