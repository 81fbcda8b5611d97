// A disk that fills, for the writers over segmented files, which make their own files and so
// cannot be pointed at /dev/full: while one exists, this process cannot grow any file beyond a
// size, and the write that would is refused (EFBIG) as a full disk refuses it. One at a time.
#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace vexa::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit previous_ {};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace vexa::test
