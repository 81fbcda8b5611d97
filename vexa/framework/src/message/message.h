// One message on an in-process topic: the payload and the time, in milliseconds of the monotonic
// clock, at which its publisher prepared it. Topics store and return the time unchanged.
#pragma once

#include <cstdint>
#include <utility>

namespace vexa::message {

template <typename T>
class Message {
public:
    Message() : timestamp_(0), payload_() {}
    Message(uint64_t timestamp, T payload) : timestamp_(timestamp), payload_(std::move(payload)) {}

    uint64_t timestamp() const { return timestamp_; }
    uint64_t& timestamp() { return timestamp_; }
    const T& payload() const { return payload_; }
    T& payload() { return payload_; }

    bool operator==(const Message& other) const {
        return timestamp_ == other.timestamp_ && payload_ == other.payload_;
    }
    bool operator!=(const Message& other) const { return !(*this == other); }

private:
    uint64_t timestamp_;
    T payload_;
};

}  // namespace vexa::message
