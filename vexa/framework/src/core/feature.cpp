/*
 * Each Feature operation is forwarded to the held implementation through requireImpl_, so every
 * call needs a non-empty handle. Copies share the one implementation, and none of these wrappers
 * adds state of its own.
 */
#include "core/feature.h"

namespace vexa::core {
namespace detail {

FeatureImpl::~FeatureImpl() {}

}  // namespace detail

Feature::Feature() {}

Feature::Feature(const boost::shared_ptr<detail::FeatureImpl>& impl) : ObjectHandle(impl) {}

Feature::Feature(const Feature& other) = default;

Feature& Feature::operator=(const Feature& other) = default;

Feature::~Feature() {}

std::string Feature::featureId() const {
    return requireImpl_()->featureId();
}

std::string Feature::description() const {
    return requireImpl_()->description();
}

std::vector<std::string> Feature::dependencies() const {
    return requireImpl_()->dependencies();
}

// initialize and finalize pass on the implementation's boolean result unchanged; the handle keeps
// no record of whether either ran.
bool Feature::initialize() const {
    return requireImpl_()->initialize();
}

bool Feature::finalize() const {
    return requireImpl_()->finalize();
}

}  // namespace vexa::core
