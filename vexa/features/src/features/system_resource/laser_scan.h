// One scan of the robot's laser range finder, as a handle: copies share the scan, and a change
// through one copy is seen through all. A default LaserScan holds no scan; every operation but
// construction needs one (test getImpl() first where a reader may have returned the empty one).
#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/laser_point.h"
#include "core/pose.h"
#include "system/object_handle.h"

namespace vexa::features::system_resource {
namespace detail {

class LaserScanImpl {
public:
    LaserScanImpl();
    explicit LaserScanImpl(const std::vector<core::LaserPoint>& points);

    // The time stamp belongs to the points: both change together.
    void setLaserPoints(const std::vector<core::LaserPoint>& points, std::uint64_t timestamp);
    const std::vector<core::LaserPoint>& getLaserPoints() const { return laserPoints_; }
    std::uint64_t getTimestamp() const { return timestamp_; }
    void setLaserPointsPose(const core::Pose& pose) { laserPointsPose_ = pose; }
    const core::Pose& getLaserPointsPose() const { return laserPointsPose_; }
    void setHasPose(bool hasPose) { hasPose_ = hasPose; }
    bool getHasPose() const { return hasPose_; }

private:
    std::uint64_t timestamp_;
    std::vector<core::LaserPoint> laserPoints_;
    core::Pose laserPointsPose_;
    bool hasPose_;
};

}  // namespace detail

class LaserScan : public system::ObjectHandle<LaserScan, detail::LaserScanImpl> {
public:
    LaserScan();
    explicit LaserScan(const boost::shared_ptr<detail::LaserScanImpl>& impl);
    // A new scan holding a copy of the points, time stamp 0 and no pose.
    explicit LaserScan(const std::vector<core::LaserPoint>& points);
    LaserScan(const LaserScan& other);
    LaserScan& operator=(const LaserScan& other);
    ~LaserScan();

    // True when the handle holds a scan.
    explicit operator bool() const { return static_cast<bool>(getImpl()); }

    void setLaserPoints(const std::vector<core::LaserPoint>& points, std::uint64_t timestamp);
    const std::vector<core::LaserPoint>& getLaserPoints() const;
    void setLaserPointsPose(const core::Pose& pose);
    const core::Pose& getLaserPointsPose() const;
    void setHasPose(bool hasPose);
    bool getHasPose() const;
};

}  // namespace vexa::features::system_resource
