// An inclusive range of topic sequence numbers; {-1, -1} is the empty range.
#pragma once

#include <cstdint>

namespace vexa::message {

struct message_seq_num_range_t {
    int64_t first = -1;
    int64_t last = -1;

    bool operator==(const message_seq_num_range_t& other) const {
        return first == other.first && last == other.last;
    }
    bool operator!=(const message_seq_num_range_t& other) const { return !(*this == other); }
};

}  // namespace vexa::message
