#include "core/feature.h"

#include <boost/assert.hpp>

namespace vexa::core {
namespace detail {

FeatureImpl::~FeatureImpl() {}

}  // namespace detail

namespace {

// A local reference keeps the implementation alive for the call even if the handle is
// reassigned meanwhile.
boost::shared_ptr<detail::FeatureImpl> requireImpl(const Feature& feature) {
    boost::shared_ptr<detail::FeatureImpl> impl = feature.getImpl();
    BOOST_ASSERT_MSG(impl, "operation on an empty Feature handle");
    return impl;
}

}  // namespace

Feature::Feature() {}

Feature::Feature(const boost::shared_ptr<detail::FeatureImpl>& impl) : ObjectHandle(impl) {}

Feature::Feature(const Feature& other) = default;

Feature& Feature::operator=(const Feature& other) = default;

Feature::~Feature() {}

std::string Feature::featureId() const {
    return requireImpl(*this)->featureId();
}

std::string Feature::description() const {
    return requireImpl(*this)->description();
}

std::vector<std::string> Feature::dependencies() const {
    return requireImpl(*this)->dependencies();
}

bool Feature::initialize() const {
    return requireImpl(*this)->initialize();
}

bool Feature::finalize() const {
    return requireImpl(*this)->finalize();
}

}  // namespace vexa::core
