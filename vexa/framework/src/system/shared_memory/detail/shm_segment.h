// One process's mapping of a named shared-memory segment: a 16-byte header followed by the
// managed heap. Objects in it are named by handles, their byte offsets from the start of the
// segment; a handle read from the segment becomes an address only after it is checked to lie
// inside the mapping. A segment whose data a dead process left half-changed is marked damaged:
// openers refuse it and an owner makes it again.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include "system/shared_memory/shm_logger.h"
#include "system/shared_memory/shm_types.h"

namespace vexa::system::shared_memory::detail {

// Bytes before the heap; the lowest handle of an allocated object. The header holds the state
// word (0 while the creator builds the heap, then ready or damaged) at byte 0 and the change mark
// of the topic table at byte 4 (the table's own record has no room for it); the rest is unused.
constexpr int64_t kShmSegmentHeaderSize = 16;
constexpr int64_t kShmTableChangeMarkOffset = 4;

// Marks damaged the segment of this process's mappings that holds `address`; nothing when none
// does.
void mark_segment_damaged(const void* address);

// Why an existing shared-memory object may not be used by `user`: it belongs to another user or
// others may open it. Empty when it may be used.
std::string foreign_object_reason(const struct stat& status, uid_t user);

enum class ShmOpen {
    // Create exclusively with mode 0600, or adopt an existing object of this user.
    CreateOrAdopt,
    OpenExisting,
};

// Opens a named shared-memory object private to this user; an existing one must pass
// foreign_object_reason. `created` (may be null) tells whether it was made now. Throws
// boost::interprocess::interprocess_exception.
std::unique_ptr<boost::interprocess::shared_memory_object> open_private_object(
    const std::string& name, ShmOpen how, boost::interprocess::mode_t mode, bool* created);

// The size of an open shared-memory object.
int64_t object_size(const boost::interprocess::shared_memory_object& object);

// Reserves the first `size` bytes of an object's pages, so that a shared-memory file system
// without room refuses the object now ("No space left on device", thrown as
// boost::interprocess::interprocess_exception) instead of killing with SIGBUS the first process
// that touches a page it cannot supply.
void reserve_pages(const boost::interprocess::shared_memory_object& object, int64_t size);

class ShmSegment {
public:
    // Creates the segment exclusively with `size` bytes or adopts a finished one of this user
    // (CreateOrAdopt, keeping its size; both reserve the segment's pages; a damaged one is
    // removed and made again), or opens an existing one, waiting briefly for its creator to
    // finish it and refusing a damaged one. Throws std::exception-derived errors.
    // `created` (may be null) tells whether this call made the segment.
    static std::unique_ptr<ShmSegment> open(const std::string& name, ShmOpen how, int64_t size,
                                            bool* created = nullptr);
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    ShmManagedMemory& memory() { return *memory_; }
    ShmSegmentManager* manager() { return memory_->get_segment_manager(); }
    ShmVoidAllocator allocator() { return ShmVoidAllocator(manager()); }
    int64_t size() const { return size_; }
    bool damaged() const;
    void markDamaged();
    ChangeMark& tableChangeMark() {
        return *reinterpret_cast<ChangeMark*>(base_ + kShmTableChangeMarkOffset);
    }

    int64_t handleOf(const void* address) const {
        return static_cast<const char*>(address) - base_;
    }

    // The object a handle names, or null (logged) when it does not lie inside the heap.
    template <typename T>
    T* objectAt(int64_t handle) const {
        return static_cast<T*>(objectAt(handle, sizeof(T), alignof(T), typeid(T)));
    }

    // The same for an object known only by its size, alignment and type.
    void* objectAt(int64_t handle, std::size_t size, std::size_t alignment,
                   const std::type_info& type) const {
        if (handle < kShmSegmentHeaderSize || handle > size_ - static_cast<int64_t>(size) ||
            handle % static_cast<int64_t>(alignment) != 0) {
            shmLogger.error_out("invalid shared memory handle %lld for %s",
                                static_cast<long long>(handle), type.name());
            return nullptr;
        }
        return base_ + handle;
    }

    // Whether [address, address + bytes) lies inside the heap.
    bool contains(const void* address, std::size_t bytes) const {
        const int64_t handle = handleOf(address);
        return handle >= kShmSegmentHeaderSize && handle <= size_ - static_cast<int64_t>(bytes);
    }

    // A default-constructed anonymous T and its handle; null when the heap is full or its lock
    // broken (logged).
    template <typename T>
    T* createAnonymousObject(int64_t& handle) {
        try {
            T* object = manager()->template construct<T>(boost::interprocess::anonymous_instance)();
            handle = handleOf(object);
            return object;
        } catch (const boost::interprocess::interprocess_exception& error) {
            // The heap is full, or its lock was left broken.
            shmLogger.error_out("create anonymous object error:%s, exception: %s", typeid(T).name(),
                                error.what());
            return nullptr;
        }
    }

    // Destroys and frees an object made in this heap.
    template <typename T>
    void destroyObject(T* object) {
        manager()->destroy_ptr(object);
    }

private:
    explicit ShmSegment(std::unique_ptr<boost::interprocess::shared_memory_object> object);
    // One attempt of open; a damaged segment that an owner found comes back without its heap.
    static std::unique_ptr<ShmSegment> openOnce_(const std::string& name, ShmOpen how, int64_t size,
                                                 bool* created);
    void map_();
    // Sizes a new object, maps it and builds the heap; the state word goes ready last.
    void build_(int64_t size);

    std::unique_ptr<boost::interprocess::shared_memory_object> object_;
    boost::interprocess::mapped_region region_;
    char* base_ = nullptr;
    int64_t size_ = 0;
    std::unique_ptr<ShmManagedMemory> memory_;
};

}  // namespace vexa::system::shared_memory::detail
