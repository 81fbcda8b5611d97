// What the request-shape tables of both transports share: the completion every row's operation
// is given, and the compact JSON form of an argument value that the expected requests are
// written with. The tables themselves: https_request_shapes.h (REST) and tcp_request_shapes.h
// (line protocol).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include <boost/optional/optional.hpp>
#include <boost/system/error_code.hpp>

#include "system/serialization/json_serializer.h"
#include "system/util/json_text.h"

namespace vexa::robot_platforms::test {

// A completion for any operation: keeps the code of its first call and counts every call.
class Completed {
public:
    Completed() : state_(std::make_shared<State>()) {}

    template <class... Values>
    void operator()(const boost::system::error_code& code, const Values&...) const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->calls++ == 0) {
            state_->code = code;
        }
        state_->changed.notify_all();
    }

    // The code of the first call, or none when no call came within `bound`.
    boost::optional<boost::system::error_code> wait(std::chrono::milliseconds bound) const {
        std::unique_lock<std::mutex> lock(state_->mutex);
        state_->changed.wait_for(lock, bound, [this] { return state_->calls > 0; });
        return state_->code;
    }
    std::size_t calls() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->calls;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t calls = 0;
        boost::optional<boost::system::error_code> code;
    };
    std::shared_ptr<State> state_;
};

// The framework JSON form of a value as compact text.
template <class T>
std::string form(const T& value) {
    return system::util::to_compact_json_text(
        system::serialization::json::Serializer<T>::serialize(value));
}

}  // namespace vexa::robot_platforms::test
