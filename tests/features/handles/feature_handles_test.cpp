// The feature handles forward to the implementation the platform supplies; these checks go
// through mocked implementations once per mechanism, not once per operation.
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "core/feature_caster.h"
#include "features/artifact_provider/artifact_provider.h"
#include "features/impact_sensor/impact_sensor.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/location_provider.h"
#include "features/statistics_provider/statistics_provider.h"

namespace vexa::core {

// gMock prints the results of unexpected calls; found by argument-dependent lookup.
void PrintTo(const boost::optional<VisualTagPose>& pose, std::ostream* out) {
    *out << (pose ? "tag pose" : "no tag pose");
}

}  // namespace vexa::core

namespace vexa::features {
namespace {

using artifact_provider::ArtifactUsage;
using artifact_provider::RectangleArea;
using location_provider::AuxLocalizationSource;
using location_provider::AuxLocalizationStatus;
using location_provider::Map;
using location_provider::MapKind;
using location_provider::MapType;
using location_provider::PointPDF;
using location_provider::RectangleF;
using location_provider::RobotFloorStatus;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SetArgReferee;
using PoseEntries = std::vector<core::PoseEntry>;
using PoiMap = std::map<std::string, core::PoseEntry>;
using Poi = std::pair<std::string, core::PoseEntry>;

// Mocks the location provider implementation. Because each MOCK_METHOD says override, the mock
// stops compiling when a signature no longer matches the base's virtual, which keeps this list in
// step with the interface.
class MockLocationProviderImpl : public detail::LocationProviderImpl {
public:
    MOCK_METHOD(bool, initialize, (), (override));
    MOCK_METHOD(bool, finalize, (), (override));
    MOCK_METHOD(std::vector<MapType>, getAvailableMaps, (), (override));
    MOCK_METHOD(std::vector<MapKind>, getAvailableMapKinds, (), (override));
    MOCK_METHOD(Map, getMap, (MapType, RectangleF, MapKind), (override));
    MOCK_METHOD(bool, setMap, (const Map&, MapType, MapKind, bool), (override));
    // Unlike setMap, this one takes the map type and kind by const reference, and the mock
    // signature must match that exactly.
    MOCK_METHOD(bool, setMapAndPose,
                (const core::Pose&, const Map&, const MapType&, const MapKind&, bool), (override));
    MOCK_METHOD(RectangleF, getKnownArea, (MapType, MapKind), (override));
    MOCK_METHOD(bool, clearMap, (MapKind), (override));
    MOCK_METHOD(core::Location, getLocation, (), (override));
    MOCK_METHOD(core::Pose, getPose, (), (override));
    MOCK_METHOD(bool, setPose, (const core::Pose&), (override));
    MOCK_METHOD(bool, getMapLocalization, (), (override));
    MOCK_METHOD(bool, setMapLocalization, (bool), (override));
    MOCK_METHOD(bool, getMapUpdate, (MapKind), (override));
    MOCK_METHOD(bool, setMapUpdate, (bool, MapKind), (override));
    MOCK_METHOD(bool, getMapLoopClosure, (), (override));
    MOCK_METHOD(bool, setMapLoopClosure, (bool), (override));
    MOCK_METHOD(int, getLocalizationQuality, (), (override));
    MOCK_METHOD(PointPDF, getAuxLocation, (), (override));
    // The pose comes back through the reference parameter; tests script it with SetArgReferee.
    MOCK_METHOD(bool, getHomePose, (core::Pose&), (override));
    MOCK_METHOD(bool, setHomePose, (core::Pose), (override));
    MOCK_METHOD(PoseEntries, getHomeDocks, (), (override));
    MOCK_METHOD(bool, setHomeDocks, (const PoseEntries&), (override));
    MOCK_METHOD(core::PoseEntry, registerHomeDock, (const core::Metadata&), (override));
    MOCK_METHOD(core::PoseEntry, addHomeDock, (const core::PoseEntry&), (override));
    MOCK_METHOD(bool, editHomeDock, (const core::PoseEntry&), (override));
    MOCK_METHOD(bool, eraseHomeDock, (const std::string&), (override));
    MOCK_METHOD(bool, clearHomeDocks, (), (override));
    MOCK_METHOD(AuxLocalizationStatus, getAuxLocalizationStatus, (AuxLocalizationSource),
                (override));
    MOCK_METHOD(bool, getImuInRobotCoordinate, (core::Imu&), (override));
    MOCK_METHOD(bool, updateRobotFloorStatus, (const RobotFloorStatus&), (override));
    MOCK_METHOD(bool, getRobotFloorStatus, (RobotFloorStatus&), (override));
    MOCK_METHOD(boost::optional<core::VisualTagPose>, getTagPose, (), (override));
    MOCK_METHOD(core::Location, searchAttainableTarget,
                (const core::Location&, const core::Location&, float), (override));
    MOCK_METHOD(std::vector<core::Line>, getCorridorBoundaries, (float, float), (override));
};

// Mocks the artifact provider implementation. Each operation takes its usage as the first
// argument, except initialize, finalize, and the monitor-area and POI operations.
class MockArtifactProviderImpl : public detail::ArtifactProviderImpl {
public:
    MOCK_METHOD(bool, initialize, (), (override));
    MOCK_METHOD(bool, finalize, (), (override));
    MOCK_METHOD(std::vector<RectangleArea>, getRectangleAreas, (ArtifactUsage), (override));
    MOCK_METHOD(bool, addRectangleArea, (ArtifactUsage, const RectangleArea&), (override));
    MOCK_METHOD(bool, editRectangleArea, (ArtifactUsage, const RectangleArea&), (override));
    MOCK_METHOD(bool, addRectangleAreas, (ArtifactUsage, const std::vector<RectangleArea>&),
                (override));
    MOCK_METHOD(bool, removeRectangleAreaByIds, (ArtifactUsage, const std::vector<std::uint32_t>&),
                (override));
    MOCK_METHOD(bool, clearRectangleAreas, (ArtifactUsage), (override));
    MOCK_METHOD(std::vector<core::Line>, getLines, (ArtifactUsage), (override));
    MOCK_METHOD(bool, addLine, (ArtifactUsage, const core::Line&), (override));
    MOCK_METHOD(bool, addLines, (ArtifactUsage, const std::vector<core::Line>&), (override));
    MOCK_METHOD(bool, removeLineById, (ArtifactUsage, std::uint32_t), (override));
    MOCK_METHOD(bool, clearLines, (ArtifactUsage), (override));
    MOCK_METHOD(bool, moveLine, (ArtifactUsage, const core::Line&), (override));
    MOCK_METHOD(bool, moveLines, (ArtifactUsage, const std::vector<core::Line>&), (override));
    MOCK_METHOD(std::vector<RectangleF>, getMapDiscrepancyMonitorAreas, (), (override));
    MOCK_METHOD(bool, addMapDiscrepancyMonitorArea, (const RectangleF&), (override));
    MOCK_METHOD(bool, addMapDiscrepancyMonitorAreas, (const std::vector<RectangleF>&), (override));
    MOCK_METHOD(bool, removeMapDiscrepancyMonitorAreas, (const std::vector<RectangleF>&),
                (override));
    MOCK_METHOD(bool, clearMapDiscrepancyMonitorAreas, (), (override));
    // POIs are kept as a map from name to pose entry, and the query operations return a single
    // name/entry pair.
    MOCK_METHOD(bool, setPOIs, (const PoiMap&), (override));
    MOCK_METHOD(PoiMap, getPOIs, (), (override));
    MOCK_METHOD(bool, addPOI, (const core::PoseEntry&), (override));
    MOCK_METHOD(bool, editPOI, (const core::PoseEntry&), (override));
    MOCK_METHOD(core::PoseEntry, addPOIOnCurrentPose, (const std::string&, const core::Metadata&),
                (override));
    MOCK_METHOD(Poi, queryPOI, (const std::string&), (override));
    MOCK_METHOD(Poi, queryClosestPOI, (const core::Pose&), (override));
    MOCK_METHOD(bool, erasePOI, (const std::string&), (override));
    MOCK_METHOD(bool, clearPOIs, (), (override));
    MOCK_METHOD(bool, adjustPOIs, (), (override));
};

// Mocks the impact sensor implementation; unlike the other three mocks, it also replaces
// dependencies().
class MockImpactSensorImpl : public detail::ImpactSensorImpl {
public:
    MOCK_METHOD(std::vector<std::string>, dependencies, (), (override));
    MOCK_METHOD(bool, initialize, (), (override));
    MOCK_METHOD(bool, finalize, (), (override));
    MOCK_METHOD(bool, getSensors, (std::vector<impact_sensor::ImpactSensorInfo>&), (override));
    // The extra parentheses stop the comma inside std::map<int, ...> from splitting the macro
    // argument.
    MOCK_METHOD(bool, getSensorValues, ((std::map<int, impact_sensor::ImpactSensorValue>&)),
                (override));
    MOCK_METHOD(bool, getSensorValues,
                (const std::vector<int>&, std::vector<impact_sensor::ImpactSensorValue>&),
                (override));
    MOCK_METHOD(bool, getSensorValue, (int, impact_sensor::ImpactSensorValue&), (override));
};

// Mocks the statistics implementation; only getOdometry is scripted below.
class MockStatisticsProviderImpl : public detail::StatisticsProviderImpl {
public:
    MOCK_METHOD(bool, initialize, (), (override));
    MOCK_METHOD(bool, finalize, (), (override));
    MOCK_METHOD(int, getSweepTimeMs, (), (override));
    MOCK_METHOD(double, getOdometry, (), (override));
    MOCK_METHOD(double, getSystemRunningTime, (), (override));
    MOCK_METHOD(int, getLocalTimeSinceEpoch, (), (override));
};

// Matches a RectangleF by exact float comparison of its four fields, which suits values that are
// only passed through and not computed.
MATCHER_P4(IsArea, x, y, width, height, "") {
    return arg.x() == x && arg.y() == y && arg.width() == width && arg.height() == height;
}

TEST(FeatureHandlesTest, ArgumentsAndResultsPassUnchanged) {
    // The handle holds the mock by shared pointer, so expectations set on *impl govern the calls
    // the handle forwards.
    const auto impl = boost::make_shared<MockLocationProviderImpl>();
    const LocationProvider provider(impl);

    const Map map = location_provider::BitmapMap::createMap();
    EXPECT_CALL(*impl, getMap(location_provider::MapTypePoints, IsArea(1.f, 2.f, 3.f, 4.f),
                              location_provider::MapKindSweepMap))
        .WillOnce(Return(map));
    // Equal getImpl pointers show the handle returns the same map implementation the mock
    // produced, not a rebuilt one.
    EXPECT_EQ(provider
                  .getMap(location_provider::MapTypePoints, RectangleF(1, 2, 3, 4),
                          location_provider::MapKindSweepMap)
                  .getImpl(),
              map.getImpl());

    const core::Location start(1, 2, 3);
    const core::Location end(4, 5, 6);
    EXPECT_CALL(*impl, searchAttainableTarget(start, end, 0.75f))
        .WillOnce(Return(core::Location(7, 8, 9)));
    EXPECT_EQ(provider.searchAttainableTarget(start, end, 0.75f), core::Location(7, 8, 9));

    const core::Pose home(core::Location(1, 1, 0), core::Rotation(0.5, 0, 0));
    // DoAll first writes home into the out-parameter and then returns true, so both the flag and
    // the copied pose are checked.
    EXPECT_CALL(*impl, getHomePose(_)).WillOnce(DoAll(SetArgReferee<0>(home), Return(true)));
    core::Pose out;
    EXPECT_TRUE(provider.getHomePose(out));
    EXPECT_EQ(out, home);

    EXPECT_CALL(*impl, clearMap(location_provider::MapKindExplorerMap)).WillOnce(Return(true));
    // Called with no argument, clearMap forwards MapKindExplorerMap as the kind.
    EXPECT_TRUE(provider.clearMap());
}

TEST(FeatureHandlesTest, CopiesShareTheImplementationWhichOutlivesTheFirstHandle) {
    auto impl = boost::make_shared<MockStatisticsProviderImpl>();
    // unique_ptr lets the first handle be destroyed partway through the test while its copy lives
    // on.
    auto first = std::make_unique<StatisticsProvider>(impl);
    const StatisticsProvider copy = *first;
    // The weak pointer observes the implementation without keeping it alive.
    const boost::weak_ptr<MockStatisticsProviderImpl> watch = impl;
    first.reset();
    EXPECT_EQ(copy.getImpl(), impl);

    EXPECT_CALL(*impl, getOdometry()).WillOnce(Return(12.5));
    EXPECT_EQ(copy.getOdometry(), 12.5);
    // After both first and the test's own pointer are released, watch not expiring shows that copy
    // still keeps the implementation alive.
    impl.reset();
    EXPECT_FALSE(watch.expired());
}

TEST(FeatureHandlesTest, ExceptionsOfTheImplementationPassThrough) {
    const auto impl = boost::make_shared<MockImpactSensorImpl>();
    const ImpactSensor sensor(impl);
    // The mock throws std::out_of_range, and the handle must let it through with its type intact
    // instead of translating or swallowing it.
    EXPECT_CALL(*impl, getSensorValue(3, _)).WillOnce(::testing::Throw(std::out_of_range("3")));
    impact_sensor::ImpactSensorValue value;
    EXPECT_THROW(sensor.getSensorValue(3, value), std::out_of_range);
}

TEST(FeatureHandlesTest, WallShortcutsAreLineOperationsOfUsageZero) {
    const auto impl = boost::make_shared<MockArtifactProviderImpl>();
    const ArtifactProvider artifacts(impl);
    const core::Line line(core::Point(0, 0), core::Point(1, 1), 4);
    // The wall shortcuts take no usage argument and must each supply ArtifactUsageVirtualWall, the
    // usage with value 0.
    const ArtifactUsage wall = artifact_provider::ArtifactUsageVirtualWall;

    EXPECT_CALL(*impl, getLines(wall)).WillOnce(Return(std::vector<core::Line>{line}));
    EXPECT_CALL(*impl, addLine(wall, _)).WillOnce(Return(true));
    EXPECT_CALL(*impl, addLines(wall, _)).WillOnce(Return(true));
    EXPECT_CALL(*impl, removeLineById(wall, 7u)).WillOnce(Return(true));
    // clearLines returns false, which shows that clearWalls passes the result through instead of
    // reporting success.
    EXPECT_CALL(*impl, clearLines(wall)).WillOnce(Return(false));

    EXPECT_EQ(artifacts.getWalls().size(), 1u);
    EXPECT_TRUE(artifacts.addWall(line));
    EXPECT_TRUE(artifacts.addWalls({line}));
    // clearWallById becomes removeLineById with the id unchanged, 7 here.
    EXPECT_TRUE(artifacts.clearWallById(7));
    EXPECT_FALSE(artifacts.clearWalls());
}

TEST(FeatureHandlesTest, IdentitiesOfTheImplementations) {
    // The mocks are built directly, with no handles. featureId and description are not mocked, so
    // the base implementations answer them. dependencies is not mocked either, except in
    // MockImpactSensorImpl, whose mocked version is left unchecked.
    MockLocationProviderImpl location;
    MockArtifactProviderImpl artifacts;
    MockImpactSensorImpl impact;
    MockStatisticsProviderImpl statistics;

    EXPECT_EQ(location.featureId(), "vexa.features.location_provider");
    EXPECT_EQ(location.description(), "Location provider provides robot pose and environment maps");
    EXPECT_TRUE(location.dependencies().empty());
    // Peers have always seen the artifact provider under the location provider's identifier.
    EXPECT_EQ(artifacts.featureId(), location.featureId());
    EXPECT_EQ(artifacts.description(),
              "Artifact provider provides robot pose and environment maps");
    EXPECT_TRUE(artifacts.dependencies().empty());
    // The impact sensor's identifier has a different prefix from the other three, and the test
    // pins that exact string.
    EXPECT_EQ(impact.featureId(), "zu.velmaris.features.impact_sensor");
    EXPECT_EQ(impact.description(), "Impact sensor manager");
    EXPECT_EQ(statistics.featureId(), "vexa.features.statistics_provider");
    EXPECT_EQ(statistics.description(), "Statistics provider provides robot statistics data");
    EXPECT_TRUE(statistics.dependencies().empty());
}

TEST(FeatureHandlesTest, FeatureCasterFindsTheTypedFeature) {
    // A generic Feature wrapping a statistics implementation.
    const core::Feature feature(boost::make_shared<MockStatisticsProviderImpl>());
    // Casting to the matching handle gives a non-null implementation; casting to an unrelated
    // handle yields an empty handle rather than throwing.
    EXPECT_TRUE(core::detail::feature_caster<StatisticsProvider>::cast(feature).getImpl());
    EXPECT_FALSE(core::detail::feature_caster<LocationProvider>::cast(feature).getImpl());
}

}  // namespace
}  // namespace vexa::features
