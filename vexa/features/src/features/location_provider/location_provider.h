// The location-provider feature: the robot's pose, its maps, the localisation, mapping and
// loop-closure switches, home pose and docks, auxiliary localisation and floor status. The
// handle forwards every call unchanged to the implementation the platform supplies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "core/feature.h"
#include "core/imu.h"
#include "core/line.h"
#include "core/location.h"
#include "core/metadata.h"
#include "core/pose.h"
#include "core/pose_entry.h"
#include "core/pose_variants.h"
#include "features/location_provider/aux_localization_status.h"
#include "features/location_provider/map.h"
#include "features/location_provider/point_pdf.h"
#include "features/location_provider/robot_floor_status.h"

namespace vexa::features {
namespace detail {

// The platform implements the operations in this slot order, after those of FeatureImpl.
// Results marked bool report whether the platform accepted the request; the out-parameter
// queries write their argument only when they return true.
class LocationProviderImpl : public core::detail::FeatureImpl {
public:
    // The base keeps no state; constructors of platform subclasses have nothing to initialise
    // here.
    LocationProviderImpl();
    ~LocationProviderImpl() override;

    // These three get fixed bodies in this class, so a platform subclass only has to provide the
    // pure operations below.
    std::string featureId() override;
    std::string description() override;
    std::vector<std::string> dependencies() override;

    // A new operation belongs after the last declaration in this list, because the platform fills
    // the slots in this order.
    virtual std::vector<location_provider::MapType> getAvailableMaps() = 0;
    virtual std::vector<location_provider::MapKind> getAvailableMapKinds() = 0;
    // area is a RectangleF in metres (x, y, width, height); kind selects which of the robot's maps
    // is read.
    virtual location_provider::Map getMap(location_provider::MapType type,
                                          location_provider::RectangleF area,
                                          location_provider::MapKind kind) = 0;
    virtual bool setMap(const location_provider::Map& map, location_provider::MapType type,
                        location_provider::MapKind kind, bool partially) = 0;
    // Unlike setMap, type and kind are taken by const reference; the handle forwards its own
    // references unchanged.
    virtual bool setMapAndPose(const core::Pose& pose, const location_provider::Map& map,
                               const location_provider::MapType& type,
                               const location_provider::MapKind& kind, bool partially) = 0;
    virtual location_provider::RectangleF getKnownArea(location_provider::MapType type,
                                                       location_provider::MapKind kind) = 0;
    // Only the keyed form is pure. The handle's parameterless clearMap supplies kind 0.
    virtual bool clearMap(location_provider::MapKind kind) = 0;
    virtual core::Location getLocation() = 0;
    virtual core::Pose getPose() = 0;
    virtual bool setPose(const core::Pose& pose) = 0;
    virtual bool getMapLocalization() = 0;
    virtual bool setMapLocalization(bool enable) = 0;
    virtual bool getMapUpdate(location_provider::MapKind kind) = 0;
    virtual bool setMapUpdate(bool enable, location_provider::MapKind kind) = 0;
    virtual bool getMapLoopClosure() = 0;
    virtual bool setMapLoopClosure(bool enable) = 0;
    virtual int getLocalizationQuality() = 0;
    virtual location_provider::PointPDF getAuxLocation() = 0;
    // An out-parameter query, so pose is meaningful only after a true result.
    virtual bool getHomePose(core::Pose& pose) = 0;
    // The pose is passed by value, matching the handle's signature.
    virtual bool setHomePose(core::Pose pose) = 0;
    virtual std::vector<core::PoseEntry> getHomeDocks() = 0;
    virtual bool setHomeDocks(const std::vector<core::PoseEntry>& docks) = 0;
    // Returns a PoseEntry rather than a flag, so the caller cannot learn failure from a bool here.
    virtual core::PoseEntry registerHomeDock(const core::Metadata& metadata) = 0;
    virtual core::PoseEntry addHomeDock(const core::PoseEntry& dock) = 0;
    virtual bool editHomeDock(const core::PoseEntry& dock) = 0;
    // The id is the string key of a PoseEntry, as returned by getHomeDocks or registerHomeDock.
    virtual bool eraseHomeDock(const std::string& id) = 0;
    virtual bool clearHomeDocks() = 0;
    virtual location_provider::AuxLocalizationStatus getAuxLocalizationStatus(
        location_provider::AuxLocalizationSource source) = 0;
    // Another out-parameter query: imu is meaningful only after true.
    virtual bool getImuInRobotCoordinate(core::Imu& imu) = 0;
    virtual bool updateRobotFloorStatus(const location_provider::RobotFloorStatus& status) = 0;
    virtual bool getRobotFloorStatus(location_provider::RobotFloorStatus& status) = 0;
    // No tag pose is expressed as an empty optional, not as a false result.
    virtual boost::optional<core::VisualTagPose> getTagPose() = 0;
    virtual core::Location searchAttainableTarget(const core::Location& start,
                                                  const core::Location& end,
                                                  float searchDistance) = 0;
    // Two float thresholds, with no units or ranges fixed at this level.
    virtual std::vector<core::Line> getCorridorBoundaries(float minLength, float maxDistance) = 0;
};

}  // namespace detail

// Every operation requires a handle that holds an implementation; exceptions of the
// implementation reach the caller unchanged.
class LocationProvider : public core::Feature {
public:
    // Names the implementation type for requireImpl_<ImplType>, so each call reaches these
    // operations.
    typedef detail::LocationProviderImpl ImplType;

    // Holds no implementation; each operation needs one bound first.
    LocationProvider();
    // Explicit, so a bare shared pointer never turns into a handle without the caller writing it.
    explicit LocationProvider(const boost::shared_ptr<detail::LocationProviderImpl>& impl);
    // Declared here and defaulted in the source file.
    LocationProvider(const LocationProvider& other);
    LocationProvider& operator=(const LocationProvider& other);
    ~LocationProvider();

    // Every operation is const because it leaves the handle unchanged, even the setters, which
    // change state behind the implementation.
    std::vector<location_provider::MapType> getAvailableMaps() const;
    std::vector<location_provider::MapKind> getAvailableMapKinds() const;
    location_provider::Map getMap(location_provider::MapType type,
                                  location_provider::RectangleF area,
                                  location_provider::MapKind kind) const;
    // partially is forwarded as given; its meaning lies with the implementation.
    bool setMap(const location_provider::Map& map, location_provider::MapType type,
                location_provider::MapKind kind, bool partially) const;
    bool setMapAndPose(const core::Pose& pose, const location_provider::Map& map,
                       const location_provider::MapType& type,
                       const location_provider::MapKind& kind, bool partially) const;
    location_provider::RectangleF getKnownArea(location_provider::MapType type,
                                               location_provider::MapKind kind) const;
    // The default map kind (0).
    bool clearMap() const;
    bool clearMap(location_provider::MapKind kind) const;
    // getLocation and getPose return by value, so each call is a fresh query with no caching in
    // the handle.
    core::Location getLocation() const;
    core::Pose getPose() const;
    bool setPose(const core::Pose& pose) const;
    bool getMapLocalization() const;
    bool setMapLocalization(bool enable) const;
    bool getMapUpdate(location_provider::MapKind kind) const;
    bool setMapUpdate(bool enable, location_provider::MapKind kind) const;
    bool getMapLoopClosure() const;
    bool setMapLoopClosure(bool enable) const;
    // The int is the implementation's value as is; this level sets no range for it.
    int getLocalizationQuality() const;
    location_provider::PointPDF getAuxLocation() const;
    // pose is meaningful only after true.
    bool getHomePose(core::Pose& pose) const;
    bool setHomePose(core::Pose pose) const;
    std::vector<core::PoseEntry> getHomeDocks() const;
    bool setHomeDocks(const std::vector<core::PoseEntry>& docks) const;
    // Creates a dock from metadata alone; the returned entry carries what the implementation
    // assigned.
    core::PoseEntry registerHomeDock(const core::Metadata& metadata) const;
    core::PoseEntry addHomeDock(const core::PoseEntry& dock) const;
    bool editHomeDock(const core::PoseEntry& dock) const;
    bool eraseHomeDock(const std::string& id) const;
    bool clearHomeDocks() const;
    // One status for each source asked for; sources are not combined here.
    location_provider::AuxLocalizationStatus getAuxLocalizationStatus(
        location_provider::AuxLocalizationSource source) const;
    bool getImuInRobotCoordinate(core::Imu& imu) const;
    bool updateRobotFloorStatus(const location_provider::RobotFloorStatus& status) const;
    // status is meaningful only after true.
    bool getRobotFloorStatus(location_provider::RobotFloorStatus& status) const;
    boost::optional<core::VisualTagPose> getTagPose() const;
    core::Location searchAttainableTarget(const core::Location& start, const core::Location& end,
                                          float searchDistance) const;
    // Corridor walls are returned as lines, filtered by the two thresholds in the implementation.
    std::vector<core::Line> getCorridorBoundaries(float minLength, float maxDistance) const;
};

}  // namespace vexa::features
