// Reading a length-prefixed body whose count comes from untrusted input: the target grows with
// the bytes that actually arrive, never more than one chunk ahead of them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "system/io/istream.h"

namespace vexa::system::io::detail {

constexpr size_t kBoundedReadChunk = 64 * 1024;

// Reads `count` bytes into `out` from index 0. A count within one chunk is one read into `out`
// resized to `count`, exactly as an unbounded reader would. With `exact` a short transfer throws
// (through exactRead); without it reading stops there and, for a count above one chunk, `out` is
// cut to the bytes delivered (a small count keeps its full size). Returns the bytes delivered.
template <typename ByteContainer>
size_t read_counted_bytes(IStream& stream, ByteContainer& out, uint32_t count, bool exact) {
    out.resize(std::min<size_t>(count, kBoundedReadChunk));
    size_t done = 0;
    while (done < count) {
        const size_t chunk = std::min<size_t>(count - done, kBoundedReadChunk);
        if (out.size() < done + chunk) {
            out.resize(done + chunk);
        }
        if (exact) {
            stream.exactRead(&out[done], chunk);
            done += chunk;
            continue;
        }
        const int got = stream.read(&out[done], chunk);
        const size_t delivered = got > 0 ? static_cast<size_t>(got) : 0;
        done += delivered;
        if (delivered < chunk) {
            if (count > kBoundedReadChunk) {
                out.resize(done);
            }
            break;
        }
    }
    return done;
}

}  // namespace vexa::system::io::detail
