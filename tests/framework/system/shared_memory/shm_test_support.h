// What the shared-memory tests share: a segment name that belongs to one test alone (both
// shared-memory objects are removed when it goes, whatever the test left), the bytes of an
// object, and the peer program.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/peer_process.h"

namespace vexa::system::shared_memory::test {

class ShmTestName {
public:
    ShmTestName()
        : name_("vexa_test_" + std::to_string(::getpid()) + "_" + std::to_string(next()++)) {
        remove();
    }
    ~ShmTestName() { remove(); }
    ShmTestName(const ShmTestName&) = delete;
    ShmTestName& operator=(const ShmTestName&) = delete;

    const std::string& name() const { return name_; }
    std::string metadata() const { return name_ + "_metadata"; }

private:
    static std::atomic<int>& next() {
        static std::atomic<int> counter(0);
        return counter;
    }
    void remove() const {
        ::shm_unlink(name_.c_str());
        ::shm_unlink(metadata().c_str());
    }

    std::string name_;
};

// The status of a shared-memory object; st_nlink is 0 when it does not exist.
inline struct stat shm_object_status(const std::string& name) {
    struct stat status {};
    const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    if (fd >= 0) {
        ::fstat(fd, &status);
        ::close(fd);
    }
    return status;
}

inline bool shm_object_exists(const std::string& name) {
    const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// The first `count` bytes of an object.
inline std::vector<uint8_t> shm_object_bytes(const std::string& name, std::size_t count) {
    std::vector<uint8_t> bytes(count);
    const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0 || ::pread(fd, bytes.data(), count, 0) != static_cast<ssize_t>(count)) {
        bytes.clear();
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return bytes;
}

inline void shm_object_write(const std::string& name, std::size_t offset,
                             const std::vector<uint8_t>& bytes) {
    const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
    if (fd >= 0) {
        (void)!::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        ::close(fd);
    }
}

inline vexa::test::PeerProcess start_shm_peer() {
    return vexa::test::PeerProcess(VEXA_SHM_PEER, {});
}

}  // namespace vexa::system::shared_memory::test
