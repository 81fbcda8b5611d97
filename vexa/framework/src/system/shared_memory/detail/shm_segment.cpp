#include "system/shared_memory/detail/shm_segment.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <boost/interprocess/permissions.hpp>

namespace vexa::system::shared_memory::detail {

namespace bip = boost::interprocess;

namespace {

// The segment's state word at byte 0: zero while its creator builds the heap.
constexpr uint32_t kShmSegmentReady = 0x314D5356;
// How long an opener waits for a creator to finish the segment, in slices.
constexpr int kShmSegmentWaitSlices = 200;
constexpr std::chrono::milliseconds kShmSegmentWaitSlice(10);
// Room for the heap's own bookkeeping: a smaller segment cannot hold anything.
constexpr int64_t kShmSegmentMinimumSize = 4096;

std::atomic<uint32_t>& shm_segment_state(char* base) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                      std::atomic<uint32_t>::is_always_lock_free,
                  "the state word is shared between processes");
    return *reinterpret_cast<std::atomic<uint32_t>*>(base);
}

}  // namespace

std::string foreign_object_reason(const struct stat& status, uid_t user) {
    if (status.st_uid != user) {
        return "shared memory object belongs to user " + std::to_string(status.st_uid);
    }
    if ((status.st_mode & 077) != 0) {
        return "shared memory object is open to other users";
    }
    return std::string();
}

std::unique_ptr<bip::shared_memory_object> open_private_object(const std::string& name, ShmOpen how,
                                                               bip::mode_t mode, bool* created) {
    if (created != nullptr) {
        *created = false;
    }
    if (how == ShmOpen::CreateOrAdopt) {
        try {
            bip::permissions ownerOnly(0600);
            auto object = std::make_unique<bip::shared_memory_object>(
                bip::create_only, name.c_str(), mode, ownerOnly);
            if (created != nullptr) {
                *created = true;
            }
            return object;
        } catch (const bip::interprocess_exception& error) {
            if (error.get_error_code() != bip::already_exists_error) {
                throw;
            }
        }
    }
    auto object = std::make_unique<bip::shared_memory_object>(bip::open_only, name.c_str(), mode);
    struct stat status {};
    if (::fstat(object->get_mapping_handle().handle, &status) != 0) {
        throw bip::interprocess_exception("cannot read the shared memory object's owner");
    }
    const std::string reason = foreign_object_reason(status, ::geteuid());
    if (!reason.empty()) {
        throw bip::interprocess_exception(reason.c_str());
    }
    return object;
}

int64_t object_size(const bip::shared_memory_object& object) {
    bip::offset_t size = 0;
    if (!object.get_size(size)) {
        throw bip::interprocess_exception("cannot read the shared memory object's size");
    }
    return size;
}

ShmSegment::ShmSegment(std::unique_ptr<bip::shared_memory_object> object)
    : object_(std::move(object)) {}

ShmSegment::~ShmSegment() {
    memory_.reset();
}

void ShmSegment::map_() {
    size_ = object_size(*object_);
    if (size_ < kShmSegmentMinimumSize) {
        throw bip::interprocess_exception("shared memory segment size is too small");
    }
    region_ = bip::mapped_region(*object_, bip::read_write);
    base_ = static_cast<char*>(region_.get_address());
    if (region_.get_size() < static_cast<std::size_t>(size_)) {
        throw bip::interprocess_exception("shared memory segment is not fully mapped");
    }
}

void ShmSegment::build_(int64_t size) {
    if (size < kShmSegmentMinimumSize) {
        throw bip::interprocess_exception("shared memory segment size is too small");
    }
    object_->truncate(size);
    map_();
    memory_ =
        std::make_unique<ShmManagedMemory>(bip::create_only, base_ + kShmSegmentHeaderSize,
                                           static_cast<std::size_t>(size_ - kShmSegmentHeaderSize));
    shm_segment_state(base_).store(kShmSegmentReady, std::memory_order_release);
}

std::unique_ptr<ShmSegment> ShmSegment::open(const std::string& name, ShmOpen how, int64_t size,
                                             bool* createdOut) {
    bool created = false;
    std::unique_ptr<ShmSegment> segment(
        new ShmSegment(open_private_object(name, how, bip::read_write, &created)));
    if (createdOut != nullptr) {
        *createdOut = created;
    }
    if (created) {
        // A segment this call made and could not finish is removed again.
        try {
            segment->build_(size);
        } catch (...) {
            segment.reset();
            bip::shared_memory_object::remove(name.c_str());
            throw;
        }
        return segment;
    }
    segment->map_();
    std::atomic<uint32_t>& state = shm_segment_state(segment->base_);
    for (int slice = 0; state.load(std::memory_order_acquire) != kShmSegmentReady; ++slice) {
        if (slice == kShmSegmentWaitSlices) {
            throw bip::interprocess_exception("shared memory segment is not initialised");
        }
        std::this_thread::sleep_for(kShmSegmentWaitSlice);
    }
    char* heap = segment->base_ + kShmSegmentHeaderSize;
    const auto heapSize = static_cast<std::size_t>(segment->size_ - kShmSegmentHeaderSize);
    segment->memory_ = std::make_unique<ShmManagedMemory>(bip::open_only, heap, heapSize);
    if (segment->memory_->get_size() != heapSize) {
        throw bip::interprocess_exception("shared memory segment does not match its size");
    }
    return segment;
}

}  // namespace vexa::system::shared_memory::detail
