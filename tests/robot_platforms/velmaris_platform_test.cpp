// What both platforms must do alike, checked on each: the platform's own checks and the feature
// order over a stand-in client, the platform that connect() did not return, and a move run to its
// end against the simulated controller (its line-protocol front for the core platform, its HTTPS
// front for the REST platform). What only one platform does is in its own test.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "actions/move_action.h"
#include "actions/sweep_move_action.h"
#include "core/feature.h"
#include "core/feature_caster.h"
#include "core/line.h"
#include "core/location.h"
#include "features/artifact_provider/artifact_provider.h"
#include "features/impact_sensor/impact_sensor.h"
#include "features/location_provider/image_features_map.h"
#include "features/location_provider/location_provider.h"
#include "features/motion_planner/go_home_options.h"
#include "features/motion_planner/motion_planner.h"
#include "features/statistics_provider/statistics_provider.h"
#include "features/sweep_motion_planner/sweep_motion_planner.h"
#include "features/system_resource/system_resource.h"
#include "message/schedule/neighbor_robot_info.h"
#include "sim/behaviour.h"
#include "sim/controller_sim.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/https_sim_client.h"
#include "support/robot_platforms/sim_connection.h"
#include "vexa/robot_platforms/detail/actions/velmaris_action_factory.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/objects/scheduled_task.h"
#include "vexa/robot_platforms/detail/platform/velmaris_agent_platform_impl.h"
#include "vexa/robot_platforms/detail/platform/velmaris_core_platform_impl.h"
#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"
#include "vexa/robot_platforms/objects/image_features_map_layer.h"
#include "vexa/robot_platforms/objects/points_map_layer.h"
#include "vexa/robot_platforms/objects/pose_map_layer.h"
#include "vexa/robot_platforms/objects/rectangle_area_map_layer.h"
#include "vexa/robot_platforms/velmaris_agent_platform.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::test {
namespace {

using detail::VelmarisAsyncClient;
using features::system_resource::NetworkMode;
using vexa::test::FakeAsyncClient;

// One place in a platform's feature list: the feature class it must cast to and, where the
// platform has a getter for it, the implementation that getter hands out.
struct PlatformFeaturePlace {
    bool (*isA)(const core::Feature&);
    boost::shared_ptr<core::detail::FeatureImpl> handle;
};

template <class Handle>
bool holds_feature(const core::Feature& feature) {
    return bool(core::detail::feature_caster<Handle>::cast(feature).getImpl());
}

template <class Handle>
PlatformFeaturePlace feature_place(const Handle& handle) {
    return {&holds_feature<Handle>, handle.getImpl()};
}

// A place whose platform has no getter for its feature.
template <class Handle>
PlatformFeaturePlace feature_place_without_getter() {
    return {&holds_feature<Handle>, nullptr};
}

constexpr int kPlatformConnectTimeoutMs = 10000;

// The requests of a composite map upload that a test makes the controller refuse.
enum class UploadRequest { map, homeDocks, homePose, pointsOfInterest };

// The platform over the line protocol.
struct CorePlatformKind {
    typedef VelmarisCorePlatform Platform;
    typedef detail::VelmarisCorePlatformImpl Impl;

    // A simulated controller on loopback and the platform connected to it as connect() does it.
    class Front : public SimTest {
    protected:
        Platform connectPlatform() {
            return VelmarisCorePlatform::connect("127.0.0.1", port_, kPlatformConnectTimeoutMs);
        }
        void clearRequests() { sim_.clearRequests(); }
        std::size_t goHomeRequests() const { return sim_.requests("backhome").size(); }
        void setBehaviour(UploadRequest request, const vexa::test::sim::Behaviour& behaviour) {
            static const std::map<UploadRequest, std::string> commands = {
                {UploadRequest::map, "setmapdata"},
                {UploadRequest::homeDocks, "sethomedocks"},
                {UploadRequest::homePose, "sethomepose"},
                {UploadRequest::pointsOfInterest, "setpois"},
            };
            sim_.setBehaviour(commands.at(request), behaviour);
        }
        void clearBehaviours() { sim_.clearBehaviours(); }
    };

    // The map kind of a map upload: the package's "kind".
    static int uploadedMapKind(const vexa::test::sim::RecordedRequest& request) {
        return request.args["kind"].asInt();
    }

    static std::vector<core::Feature> features(const Platform& platform, Impl&) {
        return platform.getFeatures();
    }
    static std::vector<PlatformFeaturePlace> featureOrder(const Platform& platform) {
        return {
            feature_place(platform.getArtifactProvider()),
            feature_place(platform.getLocationProvider()),
            feature_place(platform.getMotionPlanner()),
            feature_place(platform.getSweepMotionPlanner()),
            feature_place(platform.getSystemResource()),
            feature_place(platform.getImpactSensor()),
            feature_place(platform.getStatisticsProvider()),
        };
    }
    // The operations only this platform has.
    static std::vector<std::function<void(const Platform&)>> ownOperations() {
        return {
            [](const Platform& p) { p.getFeatures(); },
            [](const Platform& p) { p.getTcpClient(); },
            [](const Platform& p) { p.startSweep(); },
            [](const Platform& p) { p.getDisabledSensorsMaskData(); },
            [](const Platform& p) { p.setNeighborRobots({}); },
        };
    }
};

// The platform over REST.
struct AgentPlatformKind {
    typedef VelmarisAgentPlatform Platform;
    typedef detail::VelmarisAgentPlatformImpl Impl;

    // Both fronts of a simulated controller on loopback and the platform connected to its HTTPS
    // front as connect() does it, with a client that trusts this run's authority.
    class Front : public HttpsSimTest {
    protected:
        Platform connectPlatform() {
            const auto impl = boost::make_shared<Impl>(
                boost::make_shared<detail::VelmarisHttpsClient>(https_test_certificates().caFile));
            impl->connect("127.0.0.1", rest_.port());
            return Platform(impl);
        }
        void clearRequests() { rest_.clearRequests(); }
        std::size_t goHomeRequests() const {
            std::size_t count = 0;
            for (const vexa::test::sim::RestRequest& request : rest_.requests()) {
                count += request.method == "PUT" &&
                                 request.target == "/api/core/motionplanner/gohomeaction"
                             ? 1
                             : 0;
            }
            return count;
        }
        void setBehaviour(UploadRequest request, const vexa::test::sim::Behaviour& behaviour) {
            static const std::map<UploadRequest, std::string> routes = {
                {UploadRequest::map, "POST /velmaris/locationprovider/map"},
                {UploadRequest::homeDocks, "PUT /api/core/locationprovider/homedocks"},
                {UploadRequest::homePose, "PUT /api/core/locationprovider/sethomepose"},
                {UploadRequest::pointsOfInterest, "PUT /api/core/locationprovider/pois"},
            };
            rest_.setBehaviour(routes.at(request), behaviour);
        }
        void clearBehaviours() { rest_.clearBehaviours(); }
    };

    // The map kind of a map upload: the package's binary form holds it, little-endian, after the
    // two flag bytes and the map type.
    static int uploadedMapKind(const vexa::test::sim::RecordedRequest& request) {
        const std::string& body = request.frame;
        if (body.size() < 10) {
            return -1;
        }
        std::uint32_t kind = 0;
        for (int at = 9; at >= 6; --at) {
            kind = kind << 8 | static_cast<unsigned char>(body[at]);
        }
        return static_cast<int>(kind);
    }

    static std::vector<core::Feature> features(const Platform&, Impl& impl) {
        return impl.getFeatures();
    }
    // Six features, no sweeping; the statistics feature is listed though the handle offers none
    // of its operations.
    static std::vector<PlatformFeaturePlace> featureOrder(const Platform& platform) {
        return {
            feature_place(platform.getArtifactProvider()),
            feature_place(platform.getLocationProvider()),
            feature_place(platform.getMotionPlanner()),
            feature_place(platform.getSystemResource()),
            feature_place(platform.getImpactSensor()),
            feature_place_without_getter<features::StatisticsProvider>(),
        };
    }
    static std::vector<std::function<void(const Platform&)>> ownOperations() {
        return {
            [](const Platform& p) { p.getHttpsClient(); },
            [](const Platform& p) { p.getScheduledTasks(); },
        };
    }
};

typedef ::testing::Types<CorePlatformKind, AgentPlatformKind> PlatformKinds;

// Names the typed tests after the platform: VelmarisPlatformTest/Core.*, .../Agent.*.
struct PlatformKindNames {
    template <class Kind>
    static std::string GetName(int) {
        return std::is_same<Kind, CorePlatformKind>::value ? "Core" : "Agent";
    }
};

// --- over a stand-in client -------------------------------------------------------------------

template <class Kind>
class VelmarisPlatformTest : public ::testing::Test {
protected:
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    boost::shared_ptr<typename Kind::Impl> impl_ =
        boost::make_shared<typename Kind::Impl>(boost::shared_ptr<VelmarisAsyncClient>(client_));
    typename Kind::Platform platform_{impl_};
};
TYPED_TEST_SUITE(VelmarisPlatformTest, PlatformKinds, PlatformKindNames);

// An empty wall list and a mode-1 network without an "ssid" are answered by the platform itself;
// everything else reaches the controller, whose answer (false here) comes back.
TYPED_TEST(VelmarisPlatformTest, OwnChecksAnswerWithoutARequest) {
    typedef std::map<std::string, std::string> Options;
    int requests = 0;
    this->client_->on(&VelmarisAsyncClient::asyncAddLines,
                      [&](features::artifact_provider::ArtifactUsage,
                          const std::vector<core::Line>&, FakeAsyncClient::Completion<bool> done) {
                          ++requests;
                          done(boost::system::error_code(), false);
                      });
    this->client_->on(&VelmarisAsyncClient::asyncConfigurateNetwork,
                      [&](NetworkMode, const Options&, FakeAsyncClient::Completion<bool> done) {
                          ++requests;
                          done(boost::system::error_code(), false);
                      });
    const typename TypeParam::Platform& platform = this->platform_;
    const std::vector<core::Line> oneWall = {core::Line(core::Point(0, 0), core::Point(1, 0), 3)};
    const struct {
        const char* name;
        std::function<bool()> call;
        bool result;
        int requests;
    } rows[] = {
        {"no walls", [&] { return platform.addWalls({}); }, true, 0},
        {"one wall", [&] { return platform.addWalls(oneWall); }, false, 1},
        {"one default wall", [&] { return platform.addWalls({core::Line()}); }, false, 1},
        {"mode 1, no ssid", [&] { return platform.configurateNetwork(NetworkMode(1), {}); }, false,
         0},
        {"mode 1, empty ssid",
         [&] {
             return platform.configurateNetwork(NetworkMode(1), {{"ssid", ""}});
         },
         false, 0},
        {"mode 1, SSID",
         [&] {
             return platform.configurateNetwork(NetworkMode(1), {{"SSID", "lab"}});
         },
         false, 0},
        {"mode 1, ssid",
         [&] {
             return platform.configurateNetwork(NetworkMode(1), {{"ssid", "lab"}});
         },
         false, 1},
        {"mode 1, blank ssid",
         [&] {
             return platform.configurateNetwork(NetworkMode(1), {{"ssid", " "}});
         },
         false, 1},
        {"mode 0, empty ssid",
         [&] {
             return platform.configurateNetwork(NetworkMode(0), {{"ssid", ""}});
         },
         false, 1},
        {"mode 2, no options", [&] { return platform.configurateNetwork(NetworkMode(2), {}); },
         false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        requests = 0;
        EXPECT_EQ(row.call(), row.result);
        EXPECT_EQ(requests, row.requests);
    }
}

TYPED_TEST(VelmarisPlatformTest, FeaturesComeInTheirFixedOrder) {
    const std::vector<core::Feature> features = TypeParam::features(this->platform_, *this->impl_);
    const std::vector<PlatformFeaturePlace> expected = TypeParam::featureOrder(this->platform_);
    ASSERT_EQ(features.size(), expected.size());
    for (std::size_t i = 0; i < features.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(features[i].getImpl());
        if (expected[i].handle) {
            EXPECT_EQ(features[i].getImpl(), expected[i].handle);
        }
        EXPECT_TRUE(expected[i].isA(features[i]));
    }
}

// --- the platform connect() did not return ----------------------------------------------------

template <class Kind>
class VelmarisPlatformEmptyTest : public ::testing::Test {};
TYPED_TEST_SUITE(VelmarisPlatformEmptyTest, PlatformKinds, PlatformKindNames);

// A platform that connect() did not return has nothing to forward to: every operation says so
// with a platform exception instead of reaching through an empty pointer. The version, the
// platform's own checks and disconnect need no connection.
TYPED_TEST(VelmarisPlatformEmptyTest, OperationsOnAnEmptyPlatformThrowNotConnected) {
    const typename TypeParam::Platform empty;
    EXPECT_EQ(empty.getSDKVersion(), "4.6.1-rc2");
    EXPECT_NO_THROW(empty.disconnect());
    EXPECT_TRUE(empty.addWalls({}));
    EXPECT_FALSE(empty.configurateNetwork(NetworkMode(1), {}));

    typedef typename TypeParam::Platform Platform;
    std::vector<std::function<void(const Platform&)>> calls = {
        [](const Platform& p) { p.getLocationProvider(); },
        [](const Platform& p) { p.getSystemResource(); },
        [](const Platform& p) { p.getPose(); },
        [](const Platform& p) { p.addWalls({core::Line()}); },
        [](const Platform& p) {
            p.configurateNetwork(NetworkMode(1), {{"ssid", "lab"}});
        },
        [](const Platform& p) { p.goHome(features::motion_planner::GoHomeOptions()); },
        [](const Platform& p) { p.getBatteryPercentage(); },
        [](const Platform& p) { p.getUpdateInfo(); },
        [](const Platform& p) { p.getCompositeMap(); },
        [](const Platform& p) {
            detail::VelmarisActionFactory::constructAction(p, {0, 1, "MoveAction", 1});
        },
    };
    for (const auto& own : TypeParam::ownOperations()) {
        calls.push_back(own);
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            calls[i](empty);
            ADD_FAILURE() << "no exception";
        } catch (const ConnectionFailException& e) {
            EXPECT_EQ(e.getMessage(), "not connected");
        }
    }
}

// --- against the simulated controller ---------------------------------------------------------

template <class Kind>
class VelmarisPlatformSimTest : public Kind::Front {};
TYPED_TEST_SUITE(VelmarisPlatformSimTest, PlatformKinds, PlatformKindNames);

// The action that a motion returns polls the controller until it ends; the factory's overload for
// the platform rebuilds it over the platform's client.
TYPED_TEST(VelmarisPlatformSimTest, AMoveRunsToItsEnd) {
    this->sim_.state().setActionPollsUntilDone(0);
    const typename TypeParam::Platform platform = this->connectPlatform();
    const actions::MoveAction move = platform.moveTo(core::Location(3.0, 4.0, 0.0), false);
    ASSERT_TRUE(move);
    EXPECT_EQ(move.waitUntilDone(), core::ActionStatusFinished);
    EXPECT_DOUBLE_EQ(this->sim_.state().pose().x, 3.0);
    EXPECT_DOUBLE_EQ(this->sim_.state().pose().y, 4.0);

    const actions::MoveAction rebuilt = detail::VelmarisActionFactory::constructAction(
        platform, detail::VelmarisActionFactory::constructMoveActionInfo(move));
    EXPECT_EQ(rebuilt.getActionId(), move.getActionId());
    EXPECT_EQ(rebuilt.getStatus(), core::ActionStatusFinished);

    // A connected platform always has its motion planner: going home with options is sent.
    this->clearRequests();
    EXPECT_TRUE(platform.goHome(features::motion_planner::GoHomeOptions()));
    EXPECT_EQ(this->goHomeRequests(), 1u);
    platform.disconnect();
}

template <class Layer>
boost::shared_ptr<Layer> upload_layer(const std::string& usage) {
    const auto layer = boost::make_shared<Layer>();
    layer->setType(Layer::Type);
    layer->setUsage(usage);
    return layer;
}

// One layer of each kind the controller takes but lines (whose refusals have tests of their own).
objects::CompositeMap upload_every_layer_kind() {
    const auto grid = upload_layer<objects::GridMapLayer>("explore");
    grid->setDimension(Eigen::Vector2i(2, 1));
    grid->setResolution(Eigen::Vector2f(0.5f, 0.5f));
    grid->mapData() = {1, 2};
    const auto docks = upload_layer<objects::PoseMapLayer>("home_dock_pose");
    docks->poses()["home_dock"].name() = "home_dock";
    const auto pois = upload_layer<objects::PoseMapLayer>("point_of_interest");
    pois->poses()["p"].name() = "p";
    const auto points = upload_layer<objects::PointsMapLayer>("pointsmap");
    points->points().resize(1);
    const auto observed = upload_layer<objects::ImageFeaturesMapLayer>("dbow");
    observed->setFeatureType(features::location_provider::ImageFeaturesMap::FeatureTypeBagOfWords);
    observed->featureObs().resize(1);
    const auto areas = upload_layer<objects::RectangleAreaMapLayer>("rectangle_area");
    areas->areas().resize(1);
    return objects::CompositeMap(core::Metadata(), {grid, docks, pois, points, observed, areas});
}

// A layer the controller does not take makes the upload answer false, whichever layer it is; the
// rest of the map still goes out and the pose is set.
TYPED_TEST(VelmarisPlatformSimTest, ALayerTheControllerRefusesFailsTheUpload) {
    namespace lp = features::location_provider;
    using vexa::test::sim::Behaviour;
    constexpr int kNoKind = -1;
    const struct {
        const char* name;
        UploadRequest refused;
        int refusedMapKind;  // of a refused map upload
        bool result;
    } rows[] = {
        {"nothing refused", UploadRequest::map, kNoKind, true},
        {"explore grid", UploadRequest::map, lp::MapKindExplorerMap, false},
        {"points", UploadRequest::map, lp::MapKindUwbMap, false},
        {"image features", UploadRequest::map, lp::MapKindDbowMap, false},
        {"rectangle areas", UploadRequest::map, lp::MapKindRectangleAreaMap, false},
        {"home docks", UploadRequest::homeDocks, kNoKind, false},
        {"home pose", UploadRequest::homePose, kNoKind, false},
        {"points of interest", UploadRequest::pointsOfInterest, kNoKind, false},
    };
    const objects::CompositeMap map = upload_every_layer_kind();
    const typename TypeParam::Platform platform = this->connectPlatform();
    double x = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        this->clearBehaviours();
        // Maps of every kind but the refused one are taken (the REST front keeps only bitmaps).
        const int refusedMapKind = row.refusedMapKind;
        this->setBehaviour(UploadRequest::map, Behaviour::compute([refusedMapKind](const auto& r) {
                               return Json::Value(TypeParam::uploadedMapKind(r) != refusedMapKind);
                           }));
        if (row.refused != UploadRequest::map) {
            this->setBehaviour(row.refused, Behaviour::result(false));
        }
        const core::Pose pose(core::Location(++x, 2, 0));

        EXPECT_EQ(platform.setCompositeMap(map, pose), row.result);
        EXPECT_DOUBLE_EQ(this->sim_.state().pose().x, x);
    }
    platform.disconnect();
}

}  // namespace
}  // namespace vexa::robot_platforms::test
