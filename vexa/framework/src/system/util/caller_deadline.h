// The moment the caller waiting on this thread gives up, handed to the transport it calls without
// widening every operation's signature: awaitFor opens a CallerDeadline around the operation it
// starts, and a transport that reads CallerDeadline::current() there can drop a request its caller
// no longer waits for instead of carrying it out later.
#pragma once

#include <chrono>

#include <boost/optional.hpp>

namespace vexa::system::util {

class CallerDeadline {
public:
    typedef std::chrono::steady_clock Clock;

    // Scopes nest: the innermost one counts until it ends.
    explicit CallerDeadline(Clock::time_point deadline) : outer_(current_) { current_ = deadline; }
    ~CallerDeadline() { current_ = outer_; }
    CallerDeadline(const CallerDeadline&) = delete;
    CallerDeadline& operator=(const CallerDeadline&) = delete;

    // Empty when nobody on this thread waits with a time-out.
    static boost::optional<Clock::time_point> current() { return current_; }

    // The milliseconds the caller still waits (0 once its deadline has passed), or `otherwise`
    // when nobody on this thread waits with a time-out.
    static int remainingMs(int otherwise) {
        if (!current_) {
            return otherwise;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*current_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

private:
    boost::optional<Clock::time_point> outer_;
    static inline thread_local boost::optional<Clock::time_point> current_;
};

}  // namespace vexa::system::util
