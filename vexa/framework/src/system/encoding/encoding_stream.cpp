/*
 * Runs written bytes through a coder between two bounded buffers guarded by one recursive mutex.
 * write and endWrite fill or close the source buffer, read drains the coded buffer from its front,
 * and each then calls encode, which makes one coder call with a position derived from
 * beginPending_ and writable_ and moves consumed input out. failed_ stops coding until reset, and
 * the stateless marker, found once by dynamic_cast, decides whether a refusal may be retried.
 */
#include "system/encoding/encoding_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <boost/thread/lock_guard.hpp>

namespace vexa::system::encoding {

using Lock = boost::lock_guard<boost::recursive_mutex>;

EncodingStream::EncodingStream(IEncoder& coder, size_t srcBufferSize, size_t destBufferSize)
    : coder_(coder), coderIsStateless_(dynamic_cast<StatelessEncoder*>(&coder) != nullptr) {
    // reset takes no lock; here no other thread can reach the stream yet.
    setSrcBufferSize(srcBufferSize);
    setDestBufferSize(destBufferSize);
    reset();
}

bool EncodingStream::canWrite() {
    Lock lock(mutex_);
    return writable_;
}

bool EncodingStream::endOfStream() {
    Lock lock(mutex_);
    // A failed stream is not writable either: it ends once the bytes coded before it are read.
    return !writable_ && coded_.used == 0;
}

int EncodingStream::read(void* data, size_t len) {
    Lock lock(mutex_);
    if (failed_ && coded_.used == 0) {
        return -1;
    }
    // Capped at INT_MAX so the int result stays non-negative; null data takes nothing but still
    // runs the coder.
    const size_t n = data == nullptr ? 0 : std::min({len, coded_.used, size_t(INT_MAX)});
    if (n > 0) {
        std::memcpy(data, coded_.bytes.data(), n);
        std::memmove(coded_.bytes.data(), coded_.bytes.data() + n, coded_.used - n);
        coded_.used -= n;
    }
    // Freed room may let the coder take waiting input.
    encode();
    return static_cast<int>(n);
}

int EncodingStream::write(const void* data, size_t len) {
    Lock lock(mutex_);
    if (!writable_) {
        return -1;
    }
    // Capacity 8 with 5 used and len 10 takes 3.
    const size_t n = std::min({len, source_.bytes.size() - source_.used, size_t(INT_MAX)});
    if (n == 0 || data == nullptr) {
        return 0;
    }
    std::memcpy(source_.bytes.data() + source_.used, data, n);
    source_.used += n;
    encode();
    return static_cast<int>(n);
}

void EncodingStream::endWrite() {
    Lock lock(mutex_);
    if (!writable_) {
        return;
    }
    writable_ = false;
    encode();
}

void EncodingStream::reset() {
    coder_.reset();
    beginPending_ = true;
    writable_ = true;
    failed_ = false;
    source_.used = 0;
    coded_.used = 0;
}

void EncodingStream::setSrcBufferSize(size_t size) {
    Lock lock(mutex_);
    resize_(source_, size);
}

void EncodingStream::setDestBufferSize(size_t size) {
    Lock lock(mutex_);
    resize_(coded_, size);
}

void EncodingStream::resize_(Buffer& buffer, size_t size) {
    // Shrinking below the held bytes would lose them.
    if (size < buffer.used) {
        return;
    }
    buffer.bytes.resize(size);
    buffer.bytes.shrink_to_fit();
}

void EncodingStream::encode() {
    Lock lock(mutex_);
    const size_t room = coded_.bytes.size() - coded_.used;
    if (failed_ || source_.used == 0 || room == 0) {
        return;
    }
    int position;
    // Begin stays on every call until one is accepted; endWrite before that makes it Begin|End.
    if (beginPending_) {
        position = writable_ ? StreamPositionBegin : StreamPositionBegin | StreamPositionEnd;
    } else {
        position = writable_ ? StreamPositionBody : StreamPositionEnd;
    }
    // Counts start at zero, so a coder that refuses without setting them moves nothing.
    size_t read = 0;
    size_t written = 0;
    const bool coded =
        coder_.encode(source_.bytes.data(), source_.used, coded_.bytes.data() + coded_.used, room,
                      static_cast<StreamPosition>(position), read, written);
    if (!coded || read > source_.used || written > room) {
        // Only a refused Begin call while input may still arrive is left for retry; otherwise a
        // stateful coder's refusal fails the stream and its waiting input is dropped.
        const bool retriedWithBegin = beginPending_ && writable_;
        if (!retriedWithBegin && !coderIsStateless_) {
            failed_ = true;
            writable_ = false;
            source_.used = 0;
        }
        return;
    }
    // A stream begins with the first call the coder accepts; a refused one starts nothing.
    beginPending_ = false;
    // Unread input moves to the front: used 10 with read 8 leaves 2.
    std::memmove(source_.bytes.data(), source_.bytes.data() + read, source_.used - read);
    source_.used -= read;
    coded_.used += written;
}

}  // namespace vexa::system::encoding
