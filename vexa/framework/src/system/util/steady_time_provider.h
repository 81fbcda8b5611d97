// The framework's time service: milliseconds and microseconds of the monotonic clock since the
// service last started (since the clock's own origin before its first start).
#pragma once

#include <atomic>
#include <cstdint>

#include "context/base_service.h"
#include "system/util/time_provider.h"

namespace vexa::system::util {

class SteadyTimeProvider : public context::BaseService<SteadyTimeProvider>, public ITimeProvider {
public:
    SteadyTimeProvider();

    int64_t getTimeInMs() override;
    int64_t getTimeInUs() override;
    // Sleeps the calling thread; the start time plays no part.
    void sleepForMs(unsigned long milliseconds) override;

protected:
    bool onStart() override;
    bool onStop() override;

private:
    int64_t elapsedNs_() const;

    // Steady clock, nanoseconds; written only by onStart, read by any thread without a lock.
    std::atomic<int64_t> startTime_;
};

}  // namespace vexa::system::util
