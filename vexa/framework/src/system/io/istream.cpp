#include "system/io/istream.h"

#include <stdexcept>

namespace vexa::system::io {

void IStream::exactRead(void* buffer, size_t length) {
    if (length == 0) {
        return;
    }
    if (buffer == nullptr) {
        throw std::runtime_error("can not exactly read stream to NULL");
    }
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
