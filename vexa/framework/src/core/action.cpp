#include "core/action.h"

#include <boost/assert.hpp>

namespace vexa::core {
namespace detail {

ActionImpl::~ActionImpl() {}

}  // namespace detail

namespace {

// A local reference keeps the implementation alive for the call even if the handle is
// reassigned meanwhile.
boost::shared_ptr<detail::ActionImpl> requireImpl(const Action& action) {
    boost::shared_ptr<detail::ActionImpl> impl = action.getImpl();
    BOOST_ASSERT_MSG(impl, "operation on an empty Action handle");
    return impl;
}

}  // namespace

Action::Action() {}

Action::Action(const boost::shared_ptr<detail::ActionImpl>& impl) : ObjectHandle(impl) {}

Action::Action(const Action& other) = default;

Action& Action::operator=(const Action& other) = default;

Action::~Action() {}

ActionStatus Action::getStatus() const {
    return requireImpl(*this)->getStatus();
}

float Action::getProgress() const {
    return requireImpl(*this)->getProgress();
}

void Action::cancel() const {
    requireImpl(*this)->cancel();
}

ActionStatus Action::waitUntilDone() const {
    return requireImpl(*this)->waitUntilDone();
}

std::int32_t Action::getActionId() const {
    return requireImpl(*this)->getActionId();
}

std::string Action::getActionName() const {
    return requireImpl(*this)->getActionName();
}

std::string Action::getReason() const {
    return requireImpl(*this)->getReason();
}

bool Action::isEmpty() const {
    const boost::shared_ptr<detail::ActionImpl>& impl = getImpl();
    return !impl || impl->isEmpty();
}

Action::operator bool() const {
    return !isEmpty();
}

}  // namespace vexa::core
