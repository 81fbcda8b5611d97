/*
 * Keeps one SharedMemory per process, connected to a named segment plus a small metadata object
 * beside it. init settles the name, size and access right, and with the recreate right first
 * removes both objects. connect_ opens the segment and the metadata object. An owner then writes
 * the version, pointer size and a zeroed heartbeat counter, while other processes check them.
 * Last, the topic table is found or built in the heap. makeItValid reopens after a failed init, a
 * stopped heartbeat or a damaged segment, and destroy removes both names only for owners.
 */
#include "system/shared_memory/shared_memory.h"

#include <cstring>
#include <exception>

#include <boost/interprocess/mapped_region.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/once.hpp>

#include "system/shared_memory/shm_topic_manager.h"

namespace vexa::system::shared_memory {

namespace bip = boost::interprocess;

util::LogScope shmLogger("vexa.system.SharedMemory");

const char* const c_defaultMemoryName = "vexa_D95F85D3-E8CB-4F88-951D-A138AE05B63E";

namespace {

// The metadata object: version bytes at 0..2, the owner's pointer size (int32) at 4 and the
// heartbeat counter (uint32) at 8, little-endian; the rest is reserved.
constexpr std::size_t kShmMetadataSize = 100;
// Non-owners compare all three bytes, so processes built with different bytes here refuse each
// other's memory.
constexpr uint8_t kShmVersion[3] = {4, 6, 1};
// An owner writes this value and every other process compares it before the version bytes.
constexpr int32_t kShmPointerSize = 8;
constexpr std::size_t kShmPointerSizeOffset = 4;
constexpr std::size_t kShmCounterOffset = 8;
constexpr int32_t kShmDefaultSize = 20971520;

boost::shared_ptr<SharedMemory> g_sharedMemory;
boost::once_flag g_sharedMemoryOnce = BOOST_ONCE_INIT;

// Written and read with the atomic shared_ptr operations, so that the thread sanitizer sees the
// hand-over that boost::call_once makes through its own atomics.
void createSharedMemory() {
    boost::atomic_store(&g_sharedMemory, boost::make_shared<SharedMemory>());
}

bool is_owner_right(MemoryAccessRight right) {
    return right == MemoryAccessRightOwner || right == MemoryAccessRightOwnerRecreate;
}

}  // namespace

SharedMemory::SharedMemory() = default;

SharedMemory::~SharedMemory() {
    destroy();
}

boost::shared_ptr<SharedMemory> SharedMemory::getInstance() {
    boost::call_once(g_sharedMemoryOnce, &createSharedMemory);
    // call_once runs createSharedMemory at most once across threads; later calls only load the
    // pointer.
    return boost::atomic_load(&g_sharedMemory);
}

bool SharedMemory::init(MemoryAccessRight right, std::string name, int32_t size) {
    // A second init on a connected instance returns true and ignores its new arguments; changing
    // them needs destroy or reopen.
    if (memory_) {
        return true;
    }
    accessRight_ = right;
    // An empty name falls back to the default, and the metadata object always takes the segment
    // name with the _metadata suffix.
    name_ = name.empty() ? std::string(c_defaultMemoryName) : std::move(name);
    metadataName_ = name_ + "_metadata";
    // Zero or a negative size selects 20971520. A positive size below 4096 throws inside
    // ShmSegment::open, so init returns false with InitFailed.
    size_ = size < 1 ? kShmDefaultSize : size;
    // Removing both names forces the creation of fresh objects; processes already mapping the old
    // ones keep their mappings.
    if (accessRight_ == MemoryAccessRightOwnerRecreate) {
        bip::shared_memory_object::remove(name_.c_str());
        bip::shared_memory_object::remove(metadataName_.c_str());
    }
    try {
        // connect_ returns false for an incompatible pointer size or version, having set
        // Incompatible itself, and throws for other failures, which become InitFailed here.
        if (!connect_()) {
            return false;
        }
    } catch (const std::exception& error) {
        shmLogger.error_out("init shared memory error:%s", error.what());
        status_ = SharedMemoryStatusInitFailed;
        return false;
    }
    status_ = SharedMemoryStatusValid;
    return true;
}

bool SharedMemory::connect_() {
    const bool owner = is_owner_right(accessRight_);
    bool createdSegment = false;
    bool createdMetadata = false;
    // On any failure: release what was opened, and remove only what this call created.
    struct Undo {
        // The guard holds references to the created flags, so it sees the values that the open
        // calls write afterwards.
        SharedMemory& self;
        bool& createdSegment;
        bool& createdMetadata;
        bool done = false;
        ~Undo() {
            if (done) {
                return;
            }
            // The heartbeat is stopped before the metadata region holding its counter is unmapped.
            self.heartbeat_.stop();
            self.topicMgrData_ = nullptr;
            self.memory_.reset();
            self.metadataRegion_.reset();
            self.metadataObject_.reset();
            if (createdSegment) {
                bip::shared_memory_object::remove(self.name_.c_str());
            }
            if (createdMetadata) {
                bip::shared_memory_object::remove(self.metadataName_.c_str());
            }
        }
    } undo{*this, createdSegment, createdMetadata};

    const detail::ShmOpen how =
        owner ? detail::ShmOpen::CreateOrAdopt : detail::ShmOpen::OpenExisting;
    memory_ = detail::ShmSegment::open(name_, how, size_, &createdSegment);
    metadataObject_ = detail::open_private_object(
        metadataName_, how, owner ? bip::read_write : bip::read_only, &createdMetadata);
    if (owner) {
        // An owner sizes the object to 100 bytes whether it created or adopted it; others only
        // require at least that many.
        metadataObject_->truncate(kShmMetadataSize);
        detail::reserve_pages(*metadataObject_, kShmMetadataSize);
    } else if (detail::object_size(*metadataObject_) < static_cast<int64_t>(kShmMetadataSize)) {
        throw bip::interprocess_exception("shared memory metadata object is too small");
    }
    metadataRegion_ = std::make_unique<bip::mapped_region>(
        *metadataObject_, owner ? bip::read_write : bip::read_only, 0, kShmMetadataSize);
    auto* metadata = static_cast<uint8_t*>(metadataRegion_->get_address());
    // The counter sits at byte 8 of a page-aligned mapping, so it is 4-byte aligned for the atomic
    // builtin.
    auto* counter = reinterpret_cast<uint32_t*>(metadata + kShmCounterOffset);

    if (owner) {
        std::memcpy(metadata, kShmVersion, sizeof(kShmVersion));
        std::memcpy(metadata + kShmPointerSizeOffset, &kShmPointerSize, sizeof(kShmPointerSize));
        // The counter is reset to zero before the heartbeat is given it.
        __atomic_store_n(counter, 0u, __ATOMIC_SEQ_CST);
        heartbeat_.start(true, counter);
        shmLogger.info_out("shared memory created, version:%d.%d.%d, owner process:%s", metadata[0],
                           metadata[1], metadata[2], kShmPointerSize == 4 ? "32-bit" : "64-bit");
    } else {
        int32_t pointerSize = 0;
        std::memcpy(&pointerSize, metadata + kShmPointerSizeOffset, sizeof(pointerSize));
        if (pointerSize != kShmPointerSize) {
            status_ = SharedMemoryStatusIncompatible;
            shmLogger.error_out("shared memory unavailable, different platform of process:%d,%d",
                                pointerSize, kShmPointerSize);
            return false;
        }
        if (std::memcmp(metadata, kShmVersion, sizeof(kShmVersion)) != 0) {
            status_ = SharedMemoryStatusIncompatible;
            shmLogger.error_out(
                "shared memory unavailable, different version, shared memory:%d.%d.%d, current "
                "process:%d.%d.%d",
                metadata[0], metadata[1], metadata[2], kShmVersion[0], kShmVersion[1],
                kShmVersion[2]);
            return false;
        }
        heartbeat_.start(false, counter);
        shmLogger.info_out("open shared memory successfully");
    }

    // unique_instance gives the one table that every process shares; whichever process reaches it
    // first, owner or not, builds it.
    ShmTopicMgrData* table = memory_->manager()->find_or_construct<ShmTopicMgrData>(
        bip::unique_instance)(memory_->allocator());
    // Checked for a found table too, since its address comes from the heap's own index.
    if (!memory_->contains(table, sizeof(ShmTopicMgrData))) {
        throw bip::interprocess_exception("shared memory topic table lies outside the segment");
    }
    topicMgrData_ = table;
    // The guard is disarmed only here, so both false returns above still release and remove what
    // was opened.
    undo.done = true;
    return true;
}

void SharedMemory::destroy() {
    if (!memory_) {
        return;
    }
    heartbeat_.stop();
    topicMgrData_ = nullptr;
    memory_.reset();
    metadataObject_.reset();
    metadataRegion_.reset();
    // Only owners unlink the names; a process that only opened the objects leaves them for the
    // owner.
    if (is_owner_right(accessRight_)) {
        bip::shared_memory_object::remove(name_.c_str());
        bip::shared_memory_object::remove(metadataName_.c_str());
    }
}

bool SharedMemory::reopen() {
    // The stored name and size are reused, so the resolved default name is kept, and with the
    // recreate right init removes both objects again.
    destroy();
    return init(accessRight_, name_, size_);
}

bool SharedMemory::makeItValid(SharedMemoryStatus* status) {
    bool result = false;
    bool reopened = false;
    // A damaged segment is left: an owner makes it again, an observer waits for that.
    const bool damaged = memory_ && memory_->damaged();
    // Only InitFailed, or Valid with a dead heartbeat or a damaged segment, triggers a reopen; any
    // other status returns true only when it is Valid.
    if (status_ == SharedMemoryStatusInitFailed ||
        (status_ == SharedMemoryStatusValid && (!heartbeat_.alive() || damaged))) {
        result = reopen();
        reopened = result;
    } else {
        result = status_ == SharedMemoryStatusValid;
    }
    if (status != nullptr) {
        *status = reopened ? SharedMemoryStatusReopened : status_;
    }
    return result;
}

boost::shared_ptr<ShmManagedMemory> SharedMemory::getMemory() const {
    if (!memory_) {
        return boost::shared_ptr<ShmManagedMemory>();
    }
    // The aliasing constructor shares ownership of the segment, so the heap stays mapped while a
    // caller holds the pointer, even after destroy resets memory_.
    return boost::shared_ptr<ShmManagedMemory>(memory_, &memory_->memory());
}

ShmVoidAllocator SharedMemory::getDefaultAllocator() const {
    if (!memory_) {
        throw bip::interprocess_exception("shared memory is not initialised");
    }
    return memory_->allocator();
}

boost::shared_ptr<ShmTopicManager> SharedMemory::getTopicManager() const {
    return boost::make_shared<ShmTopicManager>(memory_, topicMgrData_);
}

int64_t SharedMemory::getHandleFromAddress(const void* address) const {
    // Zero when not connected, a value no object handle can take since handles start at 16.
    return memory_ ? memory_->handleOf(address) : 0;
}

}  // namespace vexa::system::shared_memory
