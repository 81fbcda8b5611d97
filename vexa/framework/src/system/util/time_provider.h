// A source of elapsed time for components that should not read the clock themselves (so that a
// test or a simulation can hand them another one).
#pragma once

#include <cstdint>

namespace vexa::system::util {

class ITimeProvider {
public:
    virtual int64_t getTimeInMs() = 0;
    virtual int64_t getTimeInUs() = 0;
    virtual void sleepForMs(unsigned long milliseconds) = 0;

protected:
    // Not deleted through this interface: owners hold the concrete service.
    ~ITimeProvider() = default;
};

}  // namespace vexa::system::util
