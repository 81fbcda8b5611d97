/*
 * Each Action operation is forwarded to the implementation the handle holds, through requireImpl_,
 * so every call but isEmpty and operator bool needs a non-empty handle. Copies made by the
 * defaulted copy members share one implementation.
 */
#include "core/action.h"

namespace vexa::core {
namespace detail {

ActionImpl::~ActionImpl() {}

}  // namespace detail

Action::Action() {}

Action::Action(const boost::shared_ptr<detail::ActionImpl>& impl) : ObjectHandle(impl) {}

Action::Action(const Action& other) = default;

Action& Action::operator=(const Action& other) = default;

Action::~Action() {}

ActionStatus Action::getStatus() const {
    return requireImpl_()->getStatus();
}

float Action::getProgress() const {
    return requireImpl_()->getProgress();
}

void Action::cancel() const {
    requireImpl_()->cancel();
}

// The caller's thread is blocked until the implementation reports a final status.
ActionStatus Action::waitUntilDone() const {
    return requireImpl_()->waitUntilDone();
}

std::int32_t Action::getActionId() const {
    return requireImpl_()->getActionId();
}

std::string Action::getActionName() const {
    return requireImpl_()->getActionName();
}

std::string Action::getReason() const {
    return requireImpl_()->getReason();
}

// The null check comes first so that impl->isEmpty is never called through an empty pointer; a
// present implementation may still report itself empty.
bool Action::isEmpty() const {
    const boost::shared_ptr<detail::ActionImpl>& impl = getImpl();
    return !impl || impl->isEmpty();
}

// Defined as the negation of isEmpty, so the two tests cannot disagree.
Action::operator bool() const {
    return !isEmpty();
}

}  // namespace vexa::core
