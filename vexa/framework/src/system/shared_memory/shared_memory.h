// The process's access point to a named shared-memory segment in which processes exchange
// topics. The owner creates the segment and a 100-byte metadata object beside it (the segment's
// name followed by "_metadata"), stamps the layout version and keeps a heartbeat counter in it
// ticking; other processes open both, check the version and watch the heartbeat. Both objects
// are private to their user: created exclusively with mode 0600, and an existing object of
// another user (or one open to others) is refused.
//
// One instance per process (getInstance); init, destroy, reopen and makeItValid are called from
// one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "system/shared_memory/detail/shm_segment.h"
#include "system/shared_memory/shm_heartbeat.h"
#include "system/shared_memory/shm_types.h"

namespace boost::interprocess {
class mapped_region;
}

namespace vexa::system::shared_memory {

class ShmTopicManager;
struct ShmTopicMgrData;

enum MemoryAccessRight : int32_t {
    // Open existing objects, verify the metadata, watch the heartbeat.
    MemoryAccessRightOpenOnly = 0,
    // Create the objects (or adopt this user's left-over ones), stamp them, run the heartbeat;
    // destroy removes them.
    MemoryAccessRightOwner = 1,
    // Remove both objects by name first, then as MemoryAccessRightOwner.
    MemoryAccessRightOwnerRecreate = 2,
};

enum SharedMemoryStatus : int32_t {
    SharedMemoryStatusValid = 0,
    SharedMemoryStatusInitFailed = 1,
    // The metadata shows another pointer size or version.
    SharedMemoryStatusIncompatible = 2,
    // Reported by makeItValid after a successful reopen; never stored.
    SharedMemoryStatusReopened = 3,
};

extern const char* const c_defaultMemoryName;

class SharedMemory {
public:
    SharedMemory();
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // The process-wide instance, made on first use and not connected until init.
    static boost::shared_ptr<SharedMemory> getInstance();

    // Connects to the segment `name` (empty: c_defaultMemoryName) of `size` bytes (below 1:
    // 20 MiB); true when the segment is open and compatible, true at once when a segment is
    // already held. A damaged segment is refused (an owner makes it again), and so is one whose
    // pages the shared-memory file system has no room for. Failures are logged and leave
    // nothing held.
    bool init(MemoryAccessRight right, std::string name, int32_t size);
    // Disconnects (the heartbeat first); an owner also removes both objects by name. Topic
    // handles made before keep their own mapping until they are dropped.
    void destroy();
    bool reopen();
    // Reconnects when the last init failed, an observer's owner stopped ticking or the segment
    // is damaged (an owner then makes it again); `status` (may be null) receives the status the
    // call ends with.
    bool makeItValid(SharedMemoryStatus* status);

    SharedMemoryStatus status() const { return status_; }
    boost::shared_ptr<ShmManagedMemory> getMemory() const;
    ShmVoidAllocator getDefaultAllocator() const;
    // A new manager over the segment's topic table; valid after a successful init.
    boost::shared_ptr<ShmTopicManager> getTopicManager() const;
    int64_t getHandleFromAddress(const void* address) const;

    // A default-constructed anonymous T in the segment and its handle; null when it is full.
    template <typename T>
    T* createAnonymousObject(int64_t& handle) {
        return memory_ ? memory_->createAnonymousObject<T>(handle) : nullptr;
    }

private:
    bool connect_();

    MemoryAccessRight accessRight_ = MemoryAccessRightOpenOnly;
    SharedMemoryStatus status_ = SharedMemoryStatusInitFailed;
    boost::shared_ptr<detail::ShmSegment> memory_;
    std::unique_ptr<boost::interprocess::shared_memory_object> metadataObject_;
    std::unique_ptr<boost::interprocess::mapped_region> metadataRegion_;
    ShmHeartbeat heartbeat_;
    ShmTopicMgrData* topicMgrData_ = nullptr;
    std::string name_;
    std::string metadataName_;
    int32_t size_ = 0;
};

}  // namespace vexa::system::shared_memory
