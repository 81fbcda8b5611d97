/*
 * Defines the out-of-line members of the platform handle and the implementation's virtual
 * destructor. getFeatures forwards to whatever implementation the handle holds.
 */
#include "core/robot_platform.h"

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
    // Forwards on every call. Nothing is cached here, so each call asks the implementation anew.
    return requireImpl_()->getFeatures();
}

}  // namespace vexa::core
