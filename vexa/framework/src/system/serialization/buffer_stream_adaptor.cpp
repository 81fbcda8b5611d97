/*
 * Carries bytes between the stream interface and a caller's vector. Reads copy from a running
 * position and fail as a whole, while writes append at the end.
 */
#include "system/serialization/buffer_stream_adaptor.h"

#include <climits>
#include <cstring>
#include <stdexcept>

namespace vexa::system::serialization {

int BufferStreamAdaptor::read(void* buffer, size_t length) {
    // Clamped so that the count returned fits the int result; a longer request is cut to its first
    // INT_MAX bytes.
    if (length > INT_MAX) {
        length = INT_MAX;
    }
    // The caller may have shrunk the vector under the read position.
    if (position_ > bytes_->size() || bytes_->size() - position_ < length) {
        // Short data reads nothing and leaves the position as it was, so a later read sees the
        // same bytes.
        return 0;
    }
    if (length > 0) {
        std::memcpy(buffer, bytes_->data() + position_, length);
        position_ += length;
    }
    return static_cast<int>(length);
}

int BufferStreamAdaptor::write(const void* buffer, size_t length) {
    if (length > INT_MAX) {
        length = INT_MAX;
    }
    if (length > 0) {
        const auto* data = static_cast<const uint8_t*>(buffer);
        bytes_->insert(bytes_->end(), data, data + length);
    }
    return static_cast<int>(length);
}

void BufferStreamAdaptor::seek(io::SeekType, int) {
    throw std::runtime_error("not supported");
}

}  // namespace vexa::system::serialization
