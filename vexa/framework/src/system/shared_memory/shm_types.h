// The managed heap of a shared-memory segment and the allocator, string and container types that
// place values in it. Everything in a segment is reached across processes by offset pointers or
// by handles (byte offsets from the start of the segment), never by a process's own pointers.
#pragma once

#include <string>

#include <boost/container/string.hpp>
#include <boost/interprocess/allocators/allocator.hpp>
#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/indexes/iset_index.hpp>
#include <boost/interprocess/managed_external_buffer.hpp>
#include <boost/interprocess/mem_algo/rbtree_best_fit.hpp>
#include <boost/interprocess/segment_manager.hpp>

#include "system/shared_memory/detail/robust_mutex.h"

namespace vexa::system::shared_memory {

namespace detail {

// The heap's allocator: best fit under a robust lock. A lock left broken by a holder that died
// inside it fails an allocation with boost::interprocess::lock_exception; a deallocation, which
// runs where nothing may throw (container clean-up, destructors), leaves its block to the damaged
// segment instead. Adds nothing to the allocator's layout.
class ShmBestFit : public boost::interprocess::rbtree_best_fit<RobustMutexFamily> {
    using BestFit = boost::interprocess::rbtree_best_fit<RobustMutexFamily>;

public:
    using BestFit::BestFit;

    void deallocate(void* address) noexcept {
        try {
            BestFit::deallocate(address);
        } catch (const boost::interprocess::interprocess_exception&) {
            // The lock reported the damage.
        }
    }

    void deallocate_many(multiallocation_chain& chain) noexcept {
        try {
            BestFit::deallocate_many(chain);
        } catch (const boost::interprocess::interprocess_exception&) {
            // The lock reported the damage.
        }
    }
};

}  // namespace detail

using ShmMemoryAlgorithm = detail::ShmBestFit;
using ShmSegmentManager =
    boost::interprocess::segment_manager<char, ShmMemoryAlgorithm, boost::interprocess::iset_index>;
// The heap behind the segment's 16-byte header.
using ShmManagedMemory =
    boost::interprocess::basic_managed_external_buffer<char, ShmMemoryAlgorithm,
                                                       boost::interprocess::iset_index>;

template <typename T>
using ShmAllocator = boost::interprocess::allocator<T, ShmSegmentManager>;
using ShmVoidAllocator = ShmAllocator<void>;
using ShmString = boost::container::basic_string<char, std::char_traits<char>, ShmAllocator<char>>;

}  // namespace vexa::system::shared_memory
