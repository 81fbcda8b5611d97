/*
 * Keeps a scan's points, time stamp and pose in a shared implementation and forwards every handle
 * operation but construction to it through requireImpl_. The pose and its flag are set separately:
 * setLaserPointsPose leaves hasPose as it was, so a pose counts only after setHasPose(true).
 */
#include "features/system_resource/laser_scan.h"

#include <boost/make_shared.hpp>

namespace vexa::features::system_resource {
namespace detail {

// No points, stamp 0 and no pose; the pose member itself is default-constructed.
LaserScanImpl::LaserScanImpl() : timestamp_(0), hasPose_(false) {}

LaserScanImpl::LaserScanImpl(const std::vector<core::LaserPoint>& points)
    : timestamp_(0), laserPoints_(points), hasPose_(false) {}

void LaserScanImpl::setLaserPoints(const std::vector<core::LaserPoint>& points,
                                   std::uint64_t timestamp) {
    laserPoints_ = points;
    timestamp_ = timestamp;
}

}  // namespace detail

LaserScan::LaserScan() {}

LaserScan::LaserScan(const boost::shared_ptr<detail::LaserScanImpl>& impl) : ObjectHandle(impl) {}

LaserScan::LaserScan(const std::vector<core::LaserPoint>& points)
    : ObjectHandle(boost::make_shared<detail::LaserScanImpl>(points)) {}

LaserScan::LaserScan(const LaserScan& other) = default;

LaserScan& LaserScan::operator=(const LaserScan& other) = default;

LaserScan::~LaserScan() {}

void LaserScan::setLaserPoints(const std::vector<core::LaserPoint>& points,
                               std::uint64_t timestamp) {
    requireImpl_()->setLaserPoints(points, timestamp);
}

// Refers into the shared scan, so a later setLaserPoints through any copy changes what the
// reference shows.
const std::vector<core::LaserPoint>& LaserScan::getLaserPoints() const {
    return requireImpl_()->getLaserPoints();
}

void LaserScan::setLaserPointsPose(const core::Pose& pose) {
    requireImpl_()->setLaserPointsPose(pose);
}

const core::Pose& LaserScan::getLaserPointsPose() const {
    return requireImpl_()->getLaserPointsPose();
}

void LaserScan::setHasPose(bool hasPose) {
    requireImpl_()->setHasPose(hasPose);
}

bool LaserScan::getHasPose() const {
    return requireImpl_()->getHasPose();
}

}  // namespace vexa::features::system_resource
