/*
 * Each thread keeps a stack of CallTimeLimit scopes linked through enclosing_: construction pushes
 * and destruction pops, so scopes must end in the reverse order of their creation.
 */
#include "system/util/call_time_limit.h"

namespace vexa::system::util {
namespace {

thread_local const CallTimeLimit* t_innermost = nullptr;

}  // namespace

CallTimeLimit::CallTimeLimit(int timeoutMs) : enclosing_(t_innermost), timeoutMs_(timeoutMs) {
    t_innermost = this;
}

CallTimeLimit::~CallTimeLimit() {
    t_innermost = enclosing_;
}

bool CallTimeLimit::current(int& timeoutMs) {
    if (t_innermost == nullptr) {
        return false;
    }
    // Only the innermost limit is reported; enclosing limits are never consulted here.
    timeoutMs = t_innermost->timeoutMs_;
    return true;
}

}  // namespace vexa::system::util
