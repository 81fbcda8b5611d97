/*
 * Joins gathered pieces for streams that cannot take them one by one, and turns short transfers
 * into exceptions. Every byte still passes through the implementation's own read or write.
 */
#include "system/io/istream.h"

#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace vexa::system::io {

size_t gathered_length(const ByteSpan* pieces, size_t count) {
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        // The check is written as a subtraction so the running sum never wraps. For example,
        // pieces of 2147483646 and 2 bytes stop here, because 2 is more than the 1 byte left.
        if (pieces[i].length > INT_MAX - total) {
            return SIZE_MAX;
        }
        total += pieces[i].length;
    }
    return total;
}

int IStream::writeGathered(const ByteSpan* pieces, size_t count) {
    const size_t total = gathered_length(pieces, count);
    if (total == SIZE_MAX) {
        return -1;
    }
    // A single piece skips the joining copy.
    if (count == 1) {
        return write(pieces[0].data, pieces[0].length);
    }
    std::vector<uint8_t> joined(total);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        // Empty pieces are skipped, so a piece with a null data pointer and zero length never
        // reaches memcpy.
        if (pieces[i].length != 0) {
            std::memcpy(joined.data() + at, pieces[i].data, pieces[i].length);
        }
        at += pieces[i].length;
    }
    return write(joined.data(), total);
}

void IStream::exactRead(void* buffer, size_t length) {
    if (length == 0) {
        return;
    }
    if (buffer == nullptr) {
        throw std::runtime_error("can not exactly read stream to NULL");
    }
    // Any shorter result throws, including -1 from a stream that cannot read.
    if (read(buffer, length) != static_cast<int32_t>(length)) {
        throw std::runtime_error("failed to exactly read stream to buffer");
    }
}

void IStream::exactWrite(const void* buffer, size_t length) {
    if (length == 0) {
        return;
    }
    if (buffer == nullptr) {
        throw std::runtime_error("can not exactly write NULL to stream");
    }
    if (write(buffer, length) != static_cast<int32_t>(length)) {
        throw std::runtime_error("failed to exactly write buffer to stream");
    }
}

}  // namespace vexa::system::io
