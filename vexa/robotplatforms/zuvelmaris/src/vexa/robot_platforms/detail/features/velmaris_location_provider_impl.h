// The location-provider feature over the asynchronous client: pose, maps, the localisation and
// mapping switches, home pose and docks, auxiliary localisation and floor status. Each operation
// is one awaited call but the map read of the filtered kind, which cleans the plain map along the
// virtual tracks (velmaris_location_provider_impl_map_filter.cpp).
#pragma once

#include <string>
#include <vector>

#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "features/location_provider/location_provider.h"
#include "vexa/robot_platforms/detail/features/velmaris_feature_impl.h"

namespace vexa::algorithm {
struct MapFilterParams;
}

namespace vexa::robot_platforms::detail {

// The map-filter settings of a robot configuration text, under "mapping",
// "operational_map_filter_parameters": window size, expand radius and force-purge radius where
// given, the defaults (1, 0.8, -1.0) elsewhere; the mode is always 2. A text that is no JSON
// object, or lacks the section, gives the defaults. A value that is no number (or a window size
// beyond int) throws Json::LogicError.
algorithm::MapFilterParams map_filter_params_from_robot_config(const std::string& config);

// Out-parameter reads write their argument only when the answer holds a value; every failure is
// an exception and leaves it as it was.
class VelmarisLocationProviderImpl
    : public VelmarisFeatureImpl<features::detail::LocationProviderImpl> {
public:
    explicit VelmarisLocationProviderImpl(boost::shared_ptr<VelmarisAsyncClient> client);

    // Bitmaps only; asks nothing.
    std::vector<features::location_provider::MapType> getAvailableMaps() override;
    std::vector<features::location_provider::MapKind> getAvailableMapKinds() override;
    // The filtered kind is fetched as kind 0, then cleaned inside capsules around the virtual
    // tracks with the robot configuration's filter settings: three requests in a row, any of
    // which fails the read. A map that is no bitmap is returned as fetched.
    features::location_provider::Map getMap(features::location_provider::MapType type,
                                            features::location_provider::RectangleF area,
                                            features::location_provider::MapKind kind) override;
    bool setMap(const features::location_provider::Map& map,
                features::location_provider::MapType type,
                features::location_provider::MapKind kind, bool partially) override;
    bool setMapAndPose(const core::Pose& pose, const features::location_provider::Map& map,
                       const features::location_provider::MapType& type,
                       const features::location_provider::MapKind& kind, bool partially) override;
    features::location_provider::RectangleF getKnownArea(
        features::location_provider::MapType type,
        features::location_provider::MapKind kind) override;
    bool clearMap(features::location_provider::MapKind kind) override;
    core::Location getLocation() override;
    core::Pose getPose() override;
    bool setPose(const core::Pose& pose) override;
    bool getMapLocalization() override;
    bool setMapLocalization(bool enable) override;
    bool getMapUpdate(features::location_provider::MapKind kind) override;
    bool setMapUpdate(bool enable, features::location_provider::MapKind kind) override;
    bool getMapLoopClosure() override;
    bool setMapLoopClosure(bool enable) override;
    int getLocalizationQuality() override;
    features::location_provider::PointPDF getAuxLocation() override;
    bool getHomePose(core::Pose& pose) override;
    bool setHomePose(core::Pose pose) override;
    std::vector<core::PoseEntry> getHomeDocks() override;
    bool setHomeDocks(const std::vector<core::PoseEntry>& docks) override;
    core::PoseEntry registerHomeDock(const core::Metadata& metadata) override;
    core::PoseEntry addHomeDock(const core::PoseEntry& dock) override;
    bool editHomeDock(const core::PoseEntry& dock) override;
    bool eraseHomeDock(const std::string& id) override;
    bool clearHomeDocks() override;
    features::location_provider::AuxLocalizationStatus getAuxLocalizationStatus(
        features::location_provider::AuxLocalizationSource source) override;
    bool getImuInRobotCoordinate(core::Imu& imu) override;
    bool updateRobotFloorStatus(
        const features::location_provider::RobotFloorStatus& status) override;
    // A status without an elevator clears the caller's elevator id.
    bool getRobotFloorStatus(features::location_provider::RobotFloorStatus& status) override;
    boost::optional<core::VisualTagPose> getTagPose() override;
    core::Location searchAttainableTarget(const core::Location& start, const core::Location& end,
                                          float searchDistance) override;
    std::vector<core::Line> getCorridorBoundaries(float minLength, float maxDistance) override;

private:
    features::location_provider::Map getFilteredMap_(features::location_provider::MapType type,
                                                     features::location_provider::RectangleF area);
    std::string getRobotConfig();
    std::vector<core::Line> getVirtualLines();
};

}  // namespace vexa::robot_platforms::detail
