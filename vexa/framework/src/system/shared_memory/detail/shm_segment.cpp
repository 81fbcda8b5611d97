/*
 * Maps named shared-memory objects that only this user may use, and builds or attaches the managed
 * heap that follows the 16-byte header. A creator sizes the object, reserves its pages, maps it
 * and builds the heap, and only then publishes the ready state word. Openers map the object, poll
 * that word until it reads ready or damaged, attach to the heap and check its size. Every mapped
 * ShmSegment registers in a process-wide list under a mutex, which mark_segment_damaged searches
 * to flag the segment holding a broken lock. open retries once, after removing a damaged segment,
 * when the caller is an owner.
 */
#include "system/shared_memory/detail/shm_segment.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <boost/interprocess/permissions.hpp>

namespace vexa::system::shared_memory::detail {

namespace bip = boost::interprocess;

namespace {

// The segment's state word at byte 0: zero while its creator builds the heap.
constexpr uint32_t kShmSegmentReady = 0x314D5356;
// Neither state tag is zero, so a header that is still zero-filled reads as not yet built.
constexpr uint32_t kShmSegmentDamaged = 0x444D5356;
// How long an opener waits for a creator to finish the segment, in slices.
constexpr int kShmSegmentWaitSlices = 200;
// 200 slices of 10 ms give an opener about two seconds before it gives up.
constexpr std::chrono::milliseconds kShmSegmentWaitSlice(10);
// Room for the heap's own bookkeeping: a smaller segment cannot hold anything.
constexpr int64_t kShmSegmentMinimumSize = 4096;

std::atomic<uint32_t>& shm_segment_state(char* base) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                      std::atomic<uint32_t>::is_always_lock_free,
                  "the state word is shared between processes");
    // Reads the first four bytes of a mapping as the state word. base must already be mapped,
    // which map_ guarantees before any caller reaches here.
    return *reinterpret_cast<std::atomic<uint32_t>*>(base);
}

// The segments this process maps, so that a lock found broken can mark the segment it lies in.
// Never destroyed: mappings may still go while the program ends.
struct MappedSegments {
    std::mutex mutex;
    std::vector<ShmSegment*> segments;
};

MappedSegments& mapped_segments() {
    // The function-local static makes first use thread-safe. The list is never freed, so segment
    // destructors that run while the program ends still find it.
    static MappedSegments* const mapped = new MappedSegments;
    return *mapped;
}

}  // namespace

void mark_segment_damaged(const void* address) {
    MappedSegments& mapped = mapped_segments();
    std::lock_guard<std::mutex> lock(mapped.mutex);
    // contains tests a single byte, so an address in a header, below byte 16, matches no segment
    // and nothing is marked.
    for (ShmSegment* segment : mapped.segments) {
        if (segment->contains(address, 1)) {
            segment->markDamaged();
        }
    }
}

std::string foreign_object_reason(const struct stat& status, uid_t user) {
    if (status.st_uid != user) {
        return "shared memory object belongs to user " + std::to_string(status.st_uid);
    }
    // 077 masks the group and other permission bits. Mode 0640 leaves 040, nonzero, so the object
    // is refused, while 0600 leaves 0 and passes.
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
    // Exclusive creation is tried first, so of two owners racing on one name only one creates it;
    // the other falls through and opens the existing object.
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
            // Only an already existing object falls through to the open below; any other creation
            // failure propagates.
            if (error.get_error_code() != bip::already_exists_error) {
                throw;
            }
        }
    }
    auto object = std::make_unique<bip::shared_memory_object>(bip::open_only, name.c_str(), mode);
    struct stat status {};
    // fstat on the object's descriptor supplies the owner and mode that foreign_object_reason
    // checks.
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

void reserve_pages(const bip::shared_memory_object& object, int64_t size) {
    int result = EINTR;
    // posix_fallocate returns its error rather than setting errno. An interrupted call is repeated
    // until it succeeds or fails for another reason.
    while (result == EINTR) {
        result = ::posix_fallocate(object.get_mapping_handle().handle, 0, size);
    }
    if (result != 0) {
        throw bip::interprocess_exception(std::generic_category().message(result).c_str());
    }
}

ShmSegment::ShmSegment(std::unique_ptr<bip::shared_memory_object> object)
    : object_(std::move(object)) {}

ShmSegment::~ShmSegment() {
    // The heap view goes first, while base_ is still mapped.
    memory_.reset();
    // base_ is set only after map_ has registered this segment, so a segment that failed earlier
    // has no entry to remove.
    if (base_ != nullptr) {
        MappedSegments& mapped = mapped_segments();
        std::lock_guard<std::mutex> lock(mapped.mutex);
        // The entry is removed here in the body, before member destruction unmaps region_, so
        // mark_segment_damaged never tests a segment whose mapping is gone.
        const auto registered = std::find(mapped.segments.begin(), mapped.segments.end(), this);
        if (registered != mapped.segments.end()) {
            mapped.segments.erase(registered);
        }
    }
}

bool ShmSegment::damaged() const {
    // The acquire pairs with markDamaged's release store, in any process that maps the same
    // object.
    return shm_segment_state(base_).load(std::memory_order_acquire) == kShmSegmentDamaged;
}

void ShmSegment::markDamaged() {
    shm_segment_state(base_).store(kShmSegmentDamaged, std::memory_order_release);
}

void ShmSegment::map_() {
    size_ = object_size(*object_);
    // Checked before mapping, so the header and the heap arithmetic never work on an object
    // smaller than 4096 bytes.
    if (size_ < kShmSegmentMinimumSize) {
        throw bip::interprocess_exception("shared memory segment size is too small");
    }
    region_ = bip::mapped_region(*object_, bip::read_write);
    // contains and objectAt trust size_, so the mapping must cover at least that many bytes.
    if (region_.get_size() < static_cast<std::size_t>(size_)) {
        throw bip::interprocess_exception("shared memory segment is not fully mapped");
    }
    MappedSegments& mapped = mapped_segments();
    std::lock_guard<std::mutex> lock(mapped.mutex);
    // Registration and the setting of base_ happen under one lock, so a non-null base_ implies
    // that the entry exists.
    mapped.segments.push_back(this);
    base_ = static_cast<char*>(region_.get_address());
}

void ShmSegment::build_(int64_t size) {
    if (size < kShmSegmentMinimumSize) {
        throw bip::interprocess_exception("shared memory segment size is too small");
    }
    // The new object has size zero until it is truncated. Its pages are reserved before mapping,
    // and the state word stays zero until the heap exists, so waiting openers never attach to a
    // half-built heap.
    object_->truncate(size);
    reserve_pages(*object_, size);
    map_();
    // The heap starts after the header, so a 4096-byte segment gets a 4080-byte heap and every
    // object handle is at least 16.
    memory_ =
        std::make_unique<ShmManagedMemory>(bip::create_only, base_ + kShmSegmentHeaderSize,
                                           static_cast<std::size_t>(size_ - kShmSegmentHeaderSize));
    shm_segment_state(base_).store(kShmSegmentReady, std::memory_order_release);
}

std::unique_ptr<ShmSegment> ShmSegment::open(const std::string& name, ShmOpen how, int64_t size,
                                             bool* createdOut) {
    std::unique_ptr<ShmSegment> segment = openOnce_(name, how, size, createdOut);
    // memory_ is null only when openOnce_ handed back a damaged segment to an owner; every other
    // failure throws.
    if (segment->memory_ == nullptr) {
        // An owner does not adopt a damaged segment: processes still on it keep their mapping,
        // new openers get a new segment under the name.
        shmLogger.warn_out("shared memory segment is damaged, it is made again");
        segment.reset();
        bip::shared_memory_object::remove(name.c_str());
        // Only CreateOrAdopt reaches this retry, since OpenExisting throws on a damaged segment. A
        // second damaged result throws below, so open tries at most twice.
        segment = openOnce_(name, how, size, createdOut);
        if (segment->memory_ == nullptr) {
            throw bip::interprocess_exception("shared memory segment is damaged");
        }
    }
    return segment;
}

std::unique_ptr<ShmSegment> ShmSegment::openOnce_(const std::string& name, ShmOpen how,
                                                  int64_t size, bool* createdOut) {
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
            // The segment is unmapped and unregistered before its name is removed, and the
            // original exception is rethrown.
            segment.reset();
            bip::shared_memory_object::remove(name.c_str());
            throw;
        }
        return segment;
    }
    segment->map_();
    std::atomic<uint32_t>& state = shm_segment_state(segment->base_);
    // Slices 0 to 199 each sleep 10 ms while the word is still zero. At slice 200 a zero word
    // throws, and ready or damaged ends the loop earlier.
    for (int slice = 0;; ++slice) {
        const uint32_t value = state.load(std::memory_order_acquire);
        if (value == kShmSegmentReady) {
            break;
        }
        if (value == kShmSegmentDamaged) {
            if (how == ShmOpen::CreateOrAdopt) {
                // memory_ stays null, which open takes as the signal to remove the segment and
                // make it again.
                return segment;
            }
            throw bip::interprocess_exception("shared memory segment is damaged");
        }
        if (slice == kShmSegmentWaitSlices) {
            throw bip::interprocess_exception("shared memory segment is not initialised");
        }
        std::this_thread::sleep_for(kShmSegmentWaitSlice);
    }
    if (how == ShmOpen::CreateOrAdopt) {
        // An adopting owner keeps the existing size_, not the size it asked for, and still
        // reserves its pages.
        reserve_pages(*segment->object_, segment->size_);
    }
    char* heap = segment->base_ + kShmSegmentHeaderSize;
    const auto heapSize = static_cast<std::size_t>(segment->size_ - kShmSegmentHeaderSize);
    segment->memory_ = std::make_unique<ShmManagedMemory>(bip::open_only, heap, heapSize);
    // The heap's own recorded size must equal the mapping minus the header; otherwise the segment
    // is refused.
    if (segment->memory_->get_size() != heapSize) {
        throw bip::interprocess_exception("shared memory segment does not match its size");
    }
    return segment;
}

}  // namespace vexa::system::shared_memory::detail
