// The time an awaited call waits for its operation, told to the transport the operation runs on:
// awaitFor opens a CallTimeLimit around the start of the operation, and a transport that bounds
// its requests by their caller's wait reads it on the same thread while it hands the request on.
#pragma once

namespace vexa::system::util {

class CallTimeLimit {
public:
    // The calling thread starts a call that waits `timeoutMs` (0 or less: not at all) until the
    // object goes; the limit of an enclosing call comes back then.
    explicit CallTimeLimit(int timeoutMs);
    ~CallTimeLimit();
    CallTimeLimit(const CallTimeLimit&) = delete;
    CallTimeLimit& operator=(const CallTimeLimit&) = delete;

    // The wait of the call the calling thread is starting, in `timeoutMs`; false (and `timeoutMs`
    // unchanged) outside such a call.
    static bool current(int& timeoutMs);

private:
    const CallTimeLimit* const enclosing_;
    const int timeoutMs_;
};

}  // namespace vexa::system::util
