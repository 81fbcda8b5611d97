// The managed heap of a shared-memory segment and the allocator, string and container types that
// place values in it. Everything in a segment is reached across processes by offset pointers or
// by handles (byte offsets from the start of the segment), never by a process's own pointers.
#pragma once

#include <string>

#include <boost/container/string.hpp>
#include <boost/interprocess/allocators/allocator.hpp>
#include <boost/interprocess/indexes/iset_index.hpp>
#include <boost/interprocess/managed_external_buffer.hpp>
#include <boost/interprocess/mem_algo/rbtree_best_fit.hpp>
#include <boost/interprocess/segment_manager.hpp>

#include "system/shared_memory/detail/robust_mutex.h"

namespace vexa::system::shared_memory {

using ShmMemoryAlgorithm = boost::interprocess::rbtree_best_fit<detail::RobustMutexFamily>;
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
