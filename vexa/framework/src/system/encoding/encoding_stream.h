// A stream that runs the bytes written into it through a coder and gives the coded bytes back on
// read. A producer writes and calls endWrite() when its input is complete; a consumer reads until
// endOfStream(). Both buffers are bounded: each write, read and endWrite runs the coder once over
// the waiting input into the free output room, so data moves as fast as the consumer reads.
// A producer and a consumer thread may share one stream; reset() must not overlap other calls.
// A coder's refusal that cannot be retried fails the stream (see encode()): the bytes coded before
// it can still be read, then read() answers -1 and the stream reports its end, so that a consumer
// reading until endOfStream() stops; reset() starts over.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/thread/recursive_mutex.hpp>

#include "system/encoding/i_encoder.h"
#include "system/io/istream.h"

namespace vexa::system::encoding {

class EncodingStream : public io::IStream {
public:
    // The coder stays the caller's and must outlive the stream.
    EncodingStream(IEncoder& coder, size_t srcBufferSize, size_t destBufferSize);
    EncodingStream(const EncodingStream&) = delete;
    EncodingStream& operator=(const EncodingStream&) = delete;

    bool isOpen() override { return true; }
    bool canRead() override { return true; }
    bool canWrite() override;
    bool canSeek() override { return false; }
    void close() override {}
    // Writing has ended, or the stream failed, and every coded byte was read. Input the coder
    // never took (a malformed tail) does not hold the end back.
    bool endOfStream() override;
    // Coded bytes taken out, 0 when none are ready yet, -1 once a failed stream has none left.
    int read(void* data, size_t len) override;
    // Bytes taken in (up to the free source room), -1 after endWrite() or a failure.
    int write(const void* data, size_t len) override;
    uint64_t tell() override { return 0; }
    void seek(io::SeekType, int) override {}

    // Closes the input side; from now on the coder is called with End and flushes.
    virtual void endWrite();
    // Resets the coder and empties both buffers for a new stream with the same sizes.
    virtual void reset();
    // A size below the bytes the buffer holds changes nothing.
    virtual void setSrcBufferSize(size_t size);
    virtual void setDestBufferSize(size_t size);
    // One coder call over all waiting input into the free output room. A refusal, or counts
    // beyond what was offered, is no progress. The next call may offer the same bytes again only
    // when it carries Begin, which returns the coder to its start, or when the coder is a
    // StatelessEncoder; any other refusal fails the stream (the run-length decoder swaps its
    // escape pair at each marker before the bad one it refuses, and would read the same bytes
    // again under the other pair). The coder is not called again until reset().
    virtual void encode();

private:
    // Bytes held at the front of `bytes`, whose size is the capacity.
    struct Buffer {
        std::vector<uint8_t> bytes;
        size_t used = 0;
    };
    static void resize_(Buffer& buffer, size_t size);

    boost::recursive_mutex mutex_;
    IEncoder& coder_;
    const bool coderIsStateless_;
    bool beginPending_ = true;
    bool writable_ = true;
    bool failed_ = false;
    Buffer source_;
    Buffer coded_;
};

}  // namespace vexa::system::encoding
