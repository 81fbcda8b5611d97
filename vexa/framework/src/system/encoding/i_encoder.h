// The streaming coder interface: a coder codes as much of the offered input as fits into the
// offered room and reports what it consumed and produced. It keeps no input: what it cannot code
// yet (an incomplete group, a run that may go on, a partial block) stays unconsumed, and the
// caller offers it again at the front of the next call. Decoders are coders too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa::system::encoding {

// Bit flags: Begin and End combine (a whole stream in one call is Begin | End).
enum StreamPosition : int32_t {
    StreamPositionBegin = 1,  // the coder returns to its initial state first
    StreamPositionBody = 2,
    StreamPositionEnd = 4,  // the last input: the coder flushes what it held back
};

class IEncoder {
public:
    virtual ~IEncoder() = default;

    // Reads at most srcLen bytes of src and writes at most dstLen bytes to dst. True with the
    // counts set (read 0: more input or more room is needed first); false for an error or a
    // refused call, with the counts as each coder tells.
    virtual bool encode(const void* src, size_t srcLen, void* dst, size_t dstLen,
                        StreamPosition position, size_t& read, size_t& written) = 0;
    // The output size of exactly these bytes coded as a whole stream, exact or an upper bound.
    virtual size_t estimateEncodedSize(const void* src, size_t len) const = 0;
    // A bound from the length alone.
    virtual size_t estimateEncodedSize(size_t len) const = 0;
    virtual void reset() = 0;
};

// Marks a coder that keeps nothing from one call to the next, so that a call it refused (for want
// of input or room) may be made again as it stood. A coder with state may have moved before it
// refused, so its caller must not offer it the same bytes again without a reset.
class StatelessEncoder {
protected:
    ~StatelessEncoder() = default;
};

}  // namespace vexa::system::encoding
