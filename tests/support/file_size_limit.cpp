/*
 * Lowers the soft RLIMIT_FSIZE to the given size with SIGXFSZ ignored, so a write past that size
 * fails with EFBIG; the destructor puts back the saved limit and handler.
 */
#include "support/file_size_limit.h"

#include <csignal>
#include <stdexcept>

namespace vexa::test {

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) {
        throw std::runtime_error("cannot read the file size limit");
    }
    // Without this the refused write would end the process with SIGXFSZ.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = previous_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        // A constructor that throws gets no destructor call, so the ignored signal is undone here.
        std::signal(SIGXFSZ, previousHandler_);
        throw std::runtime_error("cannot set the file size limit");
    }
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace vexa::test
