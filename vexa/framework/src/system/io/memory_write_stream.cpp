/*
 * Appends at position_ into a vector that grows by half again whenever a write runs past its end.
 * Only the first position_ bytes are content; writeTo and writeToFile copy exactly those.
 */
#include "system/io/memory_write_stream.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.io.MemoryWriteStream");

namespace vexa::system::io {

namespace {
constexpr size_t kMinimumCapacity = 512;
}

MemoryWriteStream::MemoryWriteStream(size_t initialSize) : bytes_(initialSize, 0) {}

int MemoryWriteStream::write(const void* buffer, size_t length) {
    if (length == 0) {
        return 0;
    }
    // The result is an int, so one call moves at most INT_MAX bytes and reports that count.
    if (length > INT_MAX) {
        length = INT_MAX;
    }
    const size_t needed = position_ + length;
    if (needed > bytes_.size()) {
        // For example, 512 bytes, position 500 and a 100-byte write need 600, so capacity grows
        // from 512 to 768. Starting from at least 512, each step adds bytes, so the loop ends.
        size_t capacity = bytes_.size() < kMinimumCapacity ? kMinimumCapacity : bytes_.size();
        while (capacity < needed) {
            capacity += capacity / 2;
        }
        try {
            bytes_.resize(capacity);
        } catch (const std::bad_alloc&) {
            // When the larger block cannot be had, only the need plus 512 spare bytes is
            // requested. If that also fails, std::bad_alloc propagates.
            bytes_.resize(needed + kMinimumCapacity);
        }
    }
    std::memcpy(bytes_.data() + position_, buffer, length);
    position_ += length;
    return static_cast<int>(length);
}

int MemoryWriteStream::writeGathered(const ByteSpan* pieces, size_t count) {
    const size_t total = gathered_length(pieces, count);
    if (total == SIZE_MAX) {
        return -1;
    }
    // gathered_length has already kept the total within INT_MAX, so each write takes its whole
    // piece.
    for (size_t i = 0; i < count; ++i) {
        write(pieces[i].data, pieces[i].length);
    }
    return static_cast<int>(total);
}

void MemoryWriteStream::seek(SeekType, int) {
    throw std::runtime_error("not supported");
}

void MemoryWriteStream::writeTo(IStream& other) const {
    other.write(bytes_.data(), position_);
}

void MemoryWriteStream::writeToFile(const std::string& path) const {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return;
    }
    size_t done = 0;
    while (done < position_) {
        // Reset before each call so that the logged errno belongs to this fwrite.
        errno = 0;
        const size_t chunk = fwrite(bytes_.data() + done, 1, position_ - done, file);
        // A call that moves nothing ends the loop rather than retrying forever.
        if (chunk == 0) {
            s_logger.warn_out("failed to write to file %s with error: %08x", path.c_str(),
                              static_cast<unsigned>(errno));
            break;
        }
        done += chunk;
    }
    // Buffered bytes reach the disk only at close: a full disk shows here first.
    if (fclose(file) != 0) {
        s_logger.warn_out("failed to close file %s, error %s", path.c_str(), std::strerror(errno));
    }
}

}  // namespace vexa::system::io
