// The robot platform as a copyable handle over the implementation a transport supplies; it lists
// the platform's features.
#pragma once

#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "core/feature.h"
#include "system/object_handle.h"

namespace vexa::core {
namespace detail {

class RobotPlatformImpl : public boost::enable_shared_from_this<RobotPlatformImpl>,
                          private boost::noncopyable {
public:
    virtual ~RobotPlatformImpl();

    virtual std::vector<Feature> getFeatures() = 0;
};

}  // namespace detail

// getFeatures requires a handle that holds an implementation.
class RobotPlatform : public system::ObjectHandle<RobotPlatform, detail::RobotPlatformImpl> {
public:
    RobotPlatform();
    explicit RobotPlatform(const boost::shared_ptr<detail::RobotPlatformImpl>& impl);
    RobotPlatform(const RobotPlatform& other);
    RobotPlatform& operator=(const RobotPlatform& other);
    ~RobotPlatform();

    std::vector<Feature> getFeatures() const;
};

}  // namespace vexa::core
