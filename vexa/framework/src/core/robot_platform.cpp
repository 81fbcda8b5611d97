#include "core/robot_platform.h"

#include <boost/assert.hpp>

namespace vexa::core {
namespace detail {

RobotPlatformImpl::~RobotPlatformImpl() {}

}  // namespace detail

RobotPlatform::RobotPlatform() {}

RobotPlatform::RobotPlatform(const boost::shared_ptr<detail::RobotPlatformImpl>& impl)
    : ObjectHandle(impl) {}

RobotPlatform::RobotPlatform(const RobotPlatform& other) = default;

RobotPlatform& RobotPlatform::operator=(const RobotPlatform& other) = default;

RobotPlatform::~RobotPlatform() {}

std::vector<Feature> RobotPlatform::getFeatures() const {
    boost::shared_ptr<detail::RobotPlatformImpl> impl = getImpl();
    BOOST_ASSERT_MSG(impl, "getFeatures on an empty RobotPlatform handle");
    return impl->getFeatures();
}

}  // namespace vexa::core
