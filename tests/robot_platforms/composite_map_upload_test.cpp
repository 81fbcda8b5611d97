// The composite map upload over the core platform: per layer kind what goes out, the layers it
// leaves alone (another usage, or an object of another class than its type text names), the
// failures it absorbs (reporting the layers not applied) and those it passes on, and its
// wait for the controller to serve the map.
#include "vexa/robot_platforms/composite_map_upload.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "core/line_json.h"
#include "core/pose_entry_json.h"
#include "core/pose_json.h"
#include "core/rectangle_json.h"
#include "features/location_provider/map_caster.h"
#include "features/location_provider/map_json.h"
#include "sim/controller_sim.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/call_log.h"
#include "support/robot_platforms/fake_async_client.h"
#include "vexa/robot_platforms/detail/platform/velmaris_core_platform_impl.h"
#include "vexa/robot_platforms/objects/polygon_area_map_layer.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

namespace vexa::robot_platforms {
namespace {

namespace lp = features::location_provider;
using detail::VelmarisAsyncClient;
using objects::CompositeMap;
using objects::MapLayer;
using vexa::test::argument_text;

using vexa::test::CallLog;
using vexa::test::FakeAsyncClient;
using Layers = std::vector<boost::shared_ptr<MapLayer>>;

// Time-out in milliseconds for connecting to the simulated controller over loopback.
constexpr int kUploadConnectTimeoutMs = 10000;

// A default layer of class Layer with the given usage; `type` defaults to the class's own Type
// text, and another value builds a layer whose type text names a different class.
template <class Layer>
boost::shared_ptr<Layer> upload_layer(const std::string& usage,
                                      const std::string& type = Layer::Type) {
    const boost::shared_ptr<Layer> layer = boost::make_shared<Layer>();
    layer->setType(type);
    layer->setUsage(usage);
    return layer;
}

// Origin (1.5, -2, 7), 4x2 cells of 0.5 by 0.25: the setMap text shows the area as x 1.5, y -2,
// width 2 (4 × 0.5) and height 0.5 (2 × 0.25), with no third coordinate.
boost::shared_ptr<objects::GridMapLayer> upload_grid() {
    const auto grid = upload_layer<objects::GridMapLayer>("explore");
    grid->setOrigin(core::Location(1.5, -2, 7));
    grid->setDimension(Eigen::Vector2i(4, 2));
    grid->setResolution(Eigen::Vector2f(0.5f, 0.25f));
    grid->mapData() = {1, 2, 3, 4, 5, 6, 7, 8};
    return grid;
}

// The expected addLines list puts "12" first with id 12, then "x7" with id 0, and keeps only two
// coordinates of each end.
boost::shared_ptr<objects::LineMapLayer> upload_lines(const std::string& usage) {
    const auto lines = upload_layer<objects::LineMapLayer>(usage);
    lines->lines()["x7"] =
        objects::Line{"x7", core::Location(0, 0, 0), core::Location(1, 0, 0), {}};
    lines->lines()["12"] =
        objects::Line{"12", core::Location(2, 3, 9), core::Location(4, 5, 9), {}};
    return lines;
}

// A pose entry named `name` at (x, 0, 0).
core::PoseEntry upload_entry(const std::string& name, double x) {
    core::PoseEntry entry;
    entry.name() = name;
    entry.pose() = core::Pose(core::Location(x, 0, 0));
    return entry;
}

// Entries get x = 1, 2, ... in the order of `names`, so {"b", "a"} puts b at 1 and a at 2; the
// expected docks list shows a (at 2) before b.
boost::shared_ptr<objects::PoseMapLayer> upload_poses(const std::string& usage,
                                                      std::vector<std::string> names) {
    const auto poses = upload_layer<objects::PoseMapLayer>(usage);
    double x = 1;
    for (const std::string& name : names) {
        poses->poses()[name] = upload_entry(name, x++);
    }
    return poses;
}

// Usage "dbow" with two observations, the second with database id 5.
boost::shared_ptr<objects::ImageFeaturesMapLayer> upload_features(
    lp::ImageFeaturesMap::FeatureType type) {
    const auto features = upload_layer<objects::ImageFeaturesMapLayer>("dbow");
    features->setFeatureType(type);
    features->featureObs().resize(2);
    features->featureObs()[1].database_id() = 5;
    return features;
}

// Three default points under usage "pointsmap".
boost::shared_ptr<objects::PointsMapLayer> upload_points() {
    const auto points = upload_layer<objects::PointsMapLayer>("pointsmap");
    points->points().resize(3);
    return points;
}

// One default area, in a layer whose id "areas-2" shows up in the setMap text.
boost::shared_ptr<objects::RectangleAreaMapLayer> upload_areas() {
    const auto areas = upload_layer<objects::RectangleAreaMapLayer>("rectangle_area");
    areas->setId("areas-2");
    areas->areas().resize(1);
    return areas;
}

// A map as text: its type, its element count and, for bitmaps, the geometry.
std::string upload_map_text(const lp::Map& map) {
    // The summary starts with the numeric map type and adds the details of the first caster that
    // accepts the map; a map none accepts gives only "type N".
    std::string text = "type " + std::to_string(map.getMapType());
    // Area as JSON text, cell counts and data size; the expected text for upload_grid reads "cells
    // 4x2 bytes 8".
    if (const auto bitmap = lp::detail::map_caster<lp::BitmapMap>::cast(map)) {
        return text + " at " + argument_text(bitmap.getMapArea()) + " cells " +
               std::to_string(bitmap.getMapDimension().x()) + "x" +
               std::to_string(bitmap.getMapDimension().y()) + " bytes " +
               std::to_string(bitmap.getMapData().size());
    }
    if (const auto points = lp::detail::map_caster<lp::PointsMap>::cast(map)) {
        return text + " points " + std::to_string(points.size());
    }
    if (const auto features = lp::detail::map_caster<lp::ImageFeaturesMap>::cast(map)) {
        return text + " features " + std::to_string(features.getFeatureType()) + " observations " +
               std::to_string(features.size());
    }
    if (const auto areas = lp::detail::map_caster<lp::RectangleAreaMap>::cast(map)) {
        return text + " areas " + areas.Id() + " " + std::to_string(areas.size());
    }
    return text;
}

// The core platform over a stand-in client whose controller takes everything; each request the
// upload makes is recorded as its call text (maps summarised by upload_map_text).
class CompositeMapUploadTest : public testing::Test {
protected:
    // The handlers are in place before any test body runs; a test replaces single ones afterwards.
    CompositeMapUploadTest() { answerEverything(); }

    void answerEverything() {
        // The kinds returned here are the first request of every upload. When this request is
        // refused as unsupported the rows show no empty feature maps sent; when it fails otherwise
        // the upload throws.
        log_.answer(*client_, &VelmarisAsyncClient::asyncGetMapKinds, "mapKinds",
                    std::vector<lp::MapKind>{lp::MapKindExplorerMap, lp::MapKindDbowMap,
                                             lp::MapKindMarkerMap});
        // setMap gets its own handler so the record summarises the map through upload_map_text and
        // lists type, kind and the partial flag.
        client_->on(&VelmarisAsyncClient::asyncSetMap,
                    [this](const lp::Map& map, const lp::MapType& type, const lp::MapKind& kind,
                           bool partially, FakeAsyncClient::Completion<bool> done) {
                        log_.record("setMap(" + upload_map_text(map) + ", " + argument_text(type) +
                                    ", " + argument_text(kind) + ", " + argument_text(partially) +
                                    ")");
                        // Every map is taken, so the upload goes on to the pose and the wait.
                        done(boost::system::error_code(), true);
                    });
        log_.answer(*client_, &VelmarisAsyncClient::asyncClearLines, "clearLines", true);
        log_.answer(*client_, &VelmarisAsyncClient::asyncAddLines, "addLines", true);
        log_.answer(*client_, &VelmarisAsyncClient::asyncSetHomeDocks, "setHomeDocks", true);
        log_.answer(*client_, &VelmarisAsyncClient::asyncSetHomePose, "setHomePose", true);
        log_.answer(*client_, &VelmarisAsyncClient::asyncSetPOIs, "setPOIs", true);
        log_.answer(*client_, &VelmarisAsyncClient::asyncSetPose, "setPose", true);
        // Known area from (0, 0) with size 2 by 2.
        log_.answer(*client_, &VelmarisAsyncClient::asyncGetKnownArea, "knownArea",
                    lp::RectangleF(0, 0, 2, 2));
        // The area is the one the first wait of the process obtained.
        client_->on(&VelmarisAsyncClient::asyncGetMap,
                    [this](const lp::MapType& type, const lp::RectangleF&, const lp::MapKind& kind,
                           FakeAsyncClient::Completion<lp::Map> done) {
                        log_.record(CallLog::text("getMap", type, kind));
                        // An empty bitmap answer serves the map, so the wait ends at its first
                        // getMap.
                        done(boost::system::error_code(), lp::BitmapMap::createMap());
                    });
    }

    // Records each call of `operation` and refuses it with `code`.
    template <class Operation>
    void refuse(Operation operation, const std::string& name, velmaris::errc code) {
        log_.handle(*client_, operation, name,
                    FakeAsyncClient::failWith(velmaris::make_error_code(code)));
    }

    // The calls since the last take, but for the known area: it is asked for once per process.
    std::vector<std::string> takeCalls() {
        std::vector<std::string> calls;
        for (std::string& call : log_.take()) {
            // rfind with position 0 is a starts-with test; known-area calls are dropped because
            // only the first wait in the process asks for it, so they would depend on test order.
            if (call.rfind("knownArea", 0) != 0) {
                calls.push_back(std::move(call));
            }
        }
        return calls;
    }

    // Uploads with the fixture's pose; `conditions` goes through as given, and {"floor", "9"}
    // makes the upload return false after the map kinds alone.
    bool upload(const Layers& layers, const std::map<std::string, std::string>& conditions = {}) {
        return platform_.setCompositeMap(CompositeMap(core::Metadata(), layers), pose_, conditions);
    }

    // The class of the platform exception that `call` throws; "" when it returns.
    static std::string thrownClass(const std::function<void()>& call) {
        // Only exceptions derived from system::detail::ExceptionBase are caught; any other escapes
        // and fails the test.
        try {
            call();
        } catch (const system::detail::ExceptionBase& e) {
            return e.getClassName();
        }
        return "";
    }

    // Declared before platform_, so it is built first and the platform is made on an existing
    // client.
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    // Every request of the platform goes to the FakeAsyncClient handlers installed in
    // answerEverything or replaced by a test.
    VelmarisCorePlatform platform_{boost::make_shared<detail::VelmarisCorePlatformImpl>(client_)};
    CallLog log_;
    const core::Pose pose_{core::Location(3, 4, 0)};
};

// Each layer goes out through its own operation in map order, the feature kind the map does not
// fill is emptied, and the pose is set before the wait for the explore map.
TEST_F(CompositeMapUploadTest, EachLayerKindGoesOutThroughItsOperation) {
    // Each known usage once, plus a polygon layer and an explore layer of an unknown type; neither
    // of the last two adds a request.
    const Layers layers = {
        upload_grid(),
        upload_lines("virtual_walls"),
        upload_lines("virtual_tracks"),
        upload_poses("home_dock_pose", {"b", "a"}),
        upload_poses("point_of_interest", {"p"}),
        upload_points(),
        upload_features(lp::ImageFeaturesMap::FeatureTypeBagOfWords),
        upload_areas(),
        upload_layer<objects::PolygonAreaMapLayer>("polygon"),
        upload_layer<objects::UnknownMapLayer>("explore", "vnd.other"),
    };
    EXPECT_TRUE(upload(layers));

    // Both line operations receive this list, with 0 for walls and 1 for tracks, each after a
    // clearLines of the same number.
    const std::vector<core::Line> lines = {core::Line({2, 3}, {4, 5}, 12),
                                           core::Line({0, 0}, {1, 0}, 0)};
    // The home pose is the first entry of this list, a at x 2.
    const std::vector<core::PoseEntry> docks = {upload_entry("a", 2), upload_entry("b", 1)};
    // After the grid (type 0, kind 0, not partial) come lines, docks and home pose, points of
    // interest, points (type 1, kind 20, partial), bag-of-words features (kind 50), areas (kind
    // 80), an empty kind-70 feature map, the pose and the wait.
    EXPECT_EQ(
        takeCalls(),
        (std::vector<std::string>{
            "mapKinds()",
            "setMap(type 0 at {\"height\":0.5,\"width\":2.0,\"x\":1.5,\"y\":-2.0} cells 4x2 "
            "bytes 8, 0, 0, false)",
            CallLog::text("clearLines", 0),
            CallLog::text("addLines", 0, lines),
            CallLog::text("clearLines", 1),
            CallLog::text("addLines", 1, lines),
            CallLog::text("setHomeDocks", docks),
            CallLog::text("setHomePose", docks[0].pose()),
            CallLog::text("setPOIs",
                          std::map<std::string, core::PoseEntry>{{"p", upload_entry("p", 1)}}),
            "setMap(type 1 points 3, 1, 20, true)",
            "setMap(type 2 features 1 observations 2, 2, 50, false)",
            "setMap(type 3 areas areas-2 1, 3, 80, false)",
            "setMap(type 2 features 0 observations 0, 2, 70, false)",
            CallLog::text("setPose", pose_),
            "getMap(0, 0)",
        }));
}

// Layers with another usage, and a filter that selects nothing, send nothing; with no layer
// left the pose is not set either.
TEST_F(CompositeMapUploadTest, LayersOfOtherUsagesSendNothing) {
    const Layers layers = {
        upload_layer<objects::GridMapLayer>("sweep"),
        upload_layer<objects::LineMapLayer>("walls"),
        upload_layer<objects::PoseMapLayer>("docks"),
        upload_layer<objects::PointsMapLayer>("uwb"),
        upload_layer<objects::RectangleAreaMapLayer>("areas"),
        // A feature layer of no known feature type.
        upload_layer<objects::ImageFeaturesMapLayer>("dbow"),
    };
    // Only the two empty feature maps, the pose and the wait remain.
    EXPECT_TRUE(upload(layers));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{
                               "mapKinds()",
                               "setMap(type 2 features 0 observations 0, 2, 50, false)",
                               "setMap(type 2 features 0 observations 0, 2, 70, false)",
                               CallLog::text("setPose", pose_),
                               "getMap(0, 0)",
                           }));

    // With this condition nothing after the map kinds is sent and the result is false.
    EXPECT_FALSE(upload(layers, {{"floor", "9"}}));
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"mapKinds()"});
}

// A layer object of another class than its type text names (as a layer whose body could not be
// read keeps its type) is skipped, never taken for the named class.
TEST_F(CompositeMapUploadTest, ALayerOfAnotherClassThanItsTypeIsSkipped) {
    // Each object is of another class than its type text names, down to an UnknownMapLayer for the
    // grid and the features; the requests match an upload with no usable layer.
    const Layers layers = {
        upload_layer<objects::UnknownMapLayer>("explore", objects::GridMapLayer::Type),
        upload_layer<objects::PointsMapLayer>("virtual_walls", objects::LineMapLayer::Type),
        upload_layer<objects::LineMapLayer>("home_dock_pose", objects::PoseMapLayer::Type),
        upload_layer<objects::GridMapLayer>("pointsmap", objects::PointsMapLayer::Type),
        upload_layer<objects::UnknownMapLayer>("dbow", objects::ImageFeaturesMapLayer::Type),
        upload_layer<objects::PoseMapLayer>("rectangle_area", objects::RectangleAreaMapLayer::Type),
    };
    // Skipping these layers still gives true.
    EXPECT_TRUE(upload(layers));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{
                               "mapKinds()",
                               "setMap(type 2 features 0 observations 0, 2, 50, false)",
                               "setMap(type 2 features 0 observations 0, 2, 70, false)",
                               CallLog::text("setPose", pose_),
                               "getMap(0, 0)",
                           }));
}

// What the upload absorbs (the rest of the upload goes on) and what it passes to the caller. The
// requests are named by operation ("refused" and "false" for the ones changed by the row).
TEST_F(CompositeMapUploadTest, AbsorbedAndPassedFailures) {
    using Fail = std::function<void()>;
    // A step that makes `operation` fail with `code`, recorded as "refused"; run after
    // answerEverything, it replaces that operation's handler for one row.
    const auto refusing = [this](auto operation, velmaris::errc code) -> Fail {
        return [this, operation, code] { refuse(operation, "refused", code); };
    };
    // A step under which `operation` completes without error but with false, recorded as "false".
    const auto answeringFalse = [this](auto operation) -> Fail {
        return [this, operation] {
            log_.handle(*client_, operation, "false", FakeAsyncClient::succeedWith(false));
        };
    };
    // A new one-dock layer list for each row that uses it.
    const auto oneDock = [] { return Layers{upload_poses("home_dock_pose", {"a"})}; };
    // Per row: layers, installed failure, expected thrown class ("" for none), result when nothing
    // is thrown, and request names in order. Whether a refusal is passed on depends on the
    // operation, not the code alone: unsupported_command for map kinds or docks still gives true,
    // for points of interest false; connection_lost on addLines is absorbed, on getMap thrown.
    const struct {
        std::string name;
        Layers layers;
        Fail fail;
        std::string exception;
        bool result;
        std::string requests;  // the known area left out
    } rows[] = {
        {"map kinds unknown: nothing emptied",
         {upload_areas()},
         refusing(&VelmarisAsyncClient::asyncGetMapKinds, velmaris::unsupported_command),
         "",
         true,
         "refused setMap setPose getMap"},
        {"map kinds failed",
         {upload_areas()},
         refusing(&VelmarisAsyncClient::asyncGetMapKinds, velmaris::operation_fail),
         "OperationFailException",
         false,
         "refused"},
        // A line layer not applied: the rest goes on, and the result says so.
        {"walls not cleared: none added",
         {upload_lines("virtual_walls")},
         answeringFalse(&VelmarisAsyncClient::asyncClearLines),
         "",
         false,
         "mapKinds false setMap setMap setPose getMap"},
        {"walls cleared, not added",
         {upload_lines("virtual_walls")},
         answeringFalse(&VelmarisAsyncClient::asyncAddLines),
         "",
         false,
         "mapKinds clearLines false setMap setMap setPose getMap"},
        {"lines refused",
         {upload_lines("virtual_tracks")},
         refusing(&VelmarisAsyncClient::asyncAddLines, velmaris::connection_lost),
         "",
         false,
         "mapKinds clearLines refused setMap setMap setPose getMap"},
        {"docks unknown: home pose still set", oneDock(),
         refusing(&VelmarisAsyncClient::asyncSetHomeDocks, velmaris::unsupported_command), "", true,
         "mapKinds refused setHomePose setMap setMap setPose getMap"},
        {"no docks: no home pose",
         {upload_poses("home_dock_pose", {})},
         [] {},
         "",
         true,
         "mapKinds setHomeDocks setMap setMap setPose getMap"},
        {"docks failed", oneDock(),
         refusing(&VelmarisAsyncClient::asyncSetHomeDocks, velmaris::operation_fail),
         "OperationFailException", false, "mapKinds refused"},
        {"home pose failed", oneDock(),
         refusing(&VelmarisAsyncClient::asyncSetHomePose, velmaris::operation_fail),
         "OperationFailException", false, "mapKinds setHomeDocks refused"},
        {"docks not taken", oneDock(), answeringFalse(&VelmarisAsyncClient::asyncSetHomeDocks), "",
         false, "mapKinds false setHomePose setMap setMap setPose getMap"},
        {"points of interest unknown",
         {upload_poses("point_of_interest", {"p"})},
         refusing(&VelmarisAsyncClient::asyncSetPOIs, velmaris::unsupported_command),
         "",
         false,
         "mapKinds refused setMap setMap setPose getMap"},
        {"points, areas and feature maps refused",
         {upload_points(), upload_areas()},
         refusing(&VelmarisAsyncClient::asyncSetMap, velmaris::operation_fail),
         "",
         false,
         "mapKinds refused refused refused refused setPose getMap"},
        {"explore map not taken",
         {upload_grid()},
         answeringFalse(&VelmarisAsyncClient::asyncSetMap),
         "",
         false,
         "mapKinds false false false setPose getMap"},
        {"explore map refused",
         {upload_grid()},
         refusing(&VelmarisAsyncClient::asyncSetMap, velmaris::operation_fail),
         "OperationFailException",
         false,
         "mapKinds refused"},
        {"pose refused: no wait",
         {upload_areas()},
         answeringFalse(&VelmarisAsyncClient::asyncSetPose),
         "",
         false,
         "mapKinds setMap setMap setMap false"},
        {"pose failed",
         {upload_areas()},
         refusing(&VelmarisAsyncClient::asyncSetPose, velmaris::invalid_arguments),
         "InvalidArgumentsException",
         false,
         "mapKinds setMap setMap setMap refused"},
        {"explore map lost while waiting",
         {upload_areas()},
         refusing(&VelmarisAsyncClient::asyncGetMap, velmaris::connection_lost),
         "ConnectionLostException",
         false,
         "mapKinds setMap setMap setMap setPose refused"},
    };
    // The rows share one fixture, so each row starts by restoring every handler.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        answerEverything();
        row.fail();
        // Starts opposite to the expected result, so a row passes only if the upload assigned it.
        bool result = !row.result;
        // The class name is compared even when nothing is expected, as "" then means the upload
        // returned.
        EXPECT_EQ(thrownClass([&] { result = upload(row.layers); }), row.exception);
        if (row.exception.empty()) {
            EXPECT_EQ(result, row.result);
        }
        std::string requests;
        for (const std::string& call : takeCalls()) {
            // Keeps each call up to its first '(': "setMap(type 3 ...)" becomes "setMap", joined
            // by single spaces.
            requests += (requests.empty() ? "" : " ") + call.substr(0, call.find('('));
        }
        EXPECT_EQ(requests, row.requests);
    }
}

// Asks for the explore map until it is served: refusals while the controller takes the map in
// are waited out with a pause, a wait past its bound gives up with the time-out, and the known
// area is asked for once per process.
TEST_F(CompositeMapUploadTest, TheWaitEndsWhenTheMapIsServed) {
    // The first two getMap requests are refused with operation_fail and the third is served, so
    // the wait must outlast two refusals.
    int refusals = 2;
    client_->on(&VelmarisAsyncClient::asyncGetMap, [&](const lp::MapType&, const lp::RectangleF&,
                                                       const lp::MapKind&,
                                                       FakeAsyncClient::Completion<lp::Map> done) {
        log_.record("getMap");
        // Post-decrement: true for the first and second calls, false from the third on.
        if (refusals-- > 0) {
            FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::operation_fail))(done);
        } else {
            done(boost::system::error_code(), lp::BitmapMap::createMap());
        }
    });
    const CompositeMap map(core::Metadata(), {upload_areas()});
    // The two waits differ only in the second setting, 60000 here and 20 below, where a controller
    // that always refuses makes the wait throw ConnectionTimeOutException.
    EXPECT_TRUE(detail::upload_composite_map(&platform_, map, pose_, {}, {1, 60000}));
    std::vector<std::string> calls = log_.take();
    // Only the last three calls are checked, as the upload's other requests and possibly the known
    // area come before them.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"getMap", "getMap", "getMap"}));

    // The known area was obtained by the wait above, or by an earlier one in this process.
    client_->on(&VelmarisAsyncClient::asyncGetMap,
                FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::operation_fail)));
    EXPECT_THROW(detail::upload_composite_map(&platform_, map, pose_, {}, {1, 20}),
                 ConnectionTimeOutException);
    calls = log_.take();
    // The second upload asks for no known area: one wait in this process has already obtained it.
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(),
                      [](const std::string& call) { return call.rfind("knownArea", 0) == 0; }),
        0);
}

// --- over loopback ----------------------------------------------------------------------------

class CompositeMapRoundTripTest : public testing::Test {
protected:
    // start returns the port the simulated controller listens on.
    void SetUp() override { port_ = sim_.start(); }

    vexa::test::sim::ControllerSim sim_;
    unsigned short port_ = 0;
};

// The first layer with that usage cast to Layer; null when no layer has it or it is of another
// class.
template <class Layer>
boost::shared_ptr<Layer> round_trip_layer(const CompositeMap& map, const std::string& usage) {
    for (const auto& layer : map.maps()) {
        if (layer->getUsage() == usage) {
            // Stops at the first match even when the cast fails, so a later layer with the same
            // usage is never looked at.
            return boost::dynamic_pointer_cast<Layer>(layer);
        }
    }
    return nullptr;
}

// What the platform uploads to the simulated controller, the download reads back.
TEST_F(CompositeMapRoundTripTest, ACompositeMapSetIsReadBack) {
    const auto grid = upload_grid();
    // Read back as GridMapLayer, this resolution must come back equal.
    grid->setResolution(Eigen::Vector2f(0.5f, 0.5f));
    const auto walls = upload_layer<objects::LineMapLayer>("virtual_walls");
    walls->lines()["12"] =
        objects::Line{"12", core::Location(2, 3, 0), core::Location(4, 5, 0), {}};
    walls->lines()["30"] =
        objects::Line{"30", core::Location(-1, 0, 0), core::Location(0, 1, 0), {}};
    const auto tracks = upload_layer<objects::LineMapLayer>("virtual_tracks");
    tracks->lines()["5"] = objects::Line{"5", core::Location(1, 1, 0), core::Location(2, 2, 0), {}};
    const auto docks = upload_poses("home_dock_pose", {"a", "b"});
    const auto pois = upload_poses("point_of_interest", {"p", "q"});
    const auto points = upload_points();
    points->points()[1].id() = 8;
    points->points()[1].location() = core::Location(1, 2, 0);
    points->points()[1].tags() = {"beacon"};
    const auto features = upload_features(lp::ImageFeaturesMap::FeatureTypeBagOfWords);
    features->featureObs()[0].features() = {1, 2, 3};
    const auto areas = upload_areas();
    areas->areas()[0].id = 4;
    const CompositeMap uploaded(core::Metadata(),
                                {grid, walls, tracks, docks, pois, points, features, areas});

    // A real connection to the simulator over loopback; the upload below waits there for the
    // explore map as in the fixture tests.
    const VelmarisCorePlatform platform =
        VelmarisCorePlatform::connect("127.0.0.1", port_, kUploadConnectTimeoutMs);
    EXPECT_TRUE(platform.setCompositeMap(uploaded, core::Pose(core::Location(1, 1, 0))));
    const CompositeMap read = platform.getCompositeMap();
    platform.disconnect();

    const auto readGrid = round_trip_layer<objects::GridMapLayer>(read, "explore");
    ASSERT_TRUE(readGrid);
    // Sent with origin (1.5, -2, 7), the grid comes back with third value 0.
    EXPECT_EQ(readGrid->getOrigin(), core::Location(1.5, -2, 0));
    EXPECT_EQ(readGrid->getDimension(), grid->getDimension());
    EXPECT_EQ(readGrid->getResolution(), grid->getResolution());
    EXPECT_EQ(readGrid->mapData(), grid->mapData());
    // Lines are compared by key, start and end only.
    for (const auto& lines : {walls, tracks}) {
        const auto readLines = round_trip_layer<objects::LineMapLayer>(read, lines->getUsage());
        ASSERT_TRUE(readLines);
        ASSERT_EQ(readLines->lines().size(), lines->lines().size());
        for (const auto& entry : lines->lines()) {
            const objects::Line& line = readLines->lines().at(entry.first);
            EXPECT_EQ(line.start, entry.second.start);
            EXPECT_EQ(line.end, entry.second.end);
        }
    }
    for (const auto& poses : {docks, pois}) {
        const auto readPoses = round_trip_layer<objects::PoseMapLayer>(read, poses->getUsage());
        ASSERT_TRUE(readPoses);
        // Pose maps are compared through their argument text.
        EXPECT_EQ(argument_text(readPoses->poses()), argument_text(poses->poses()));
    }
    const auto readPoints = round_trip_layer<objects::PointsMapLayer>(read, "pointsmap");
    ASSERT_TRUE(readPoints);
    EXPECT_EQ(readPoints->points(), points->points());
    const auto readFeatures = round_trip_layer<objects::ImageFeaturesMapLayer>(read, "dbow");
    ASSERT_TRUE(readFeatures);
    EXPECT_EQ(readFeatures->getFeatureType(), features->getFeatureType());
    EXPECT_EQ(readFeatures->featureObs(), features->featureObs());
    const auto readAreas = round_trip_layer<objects::RectangleAreaMapLayer>(read, "rectangle_area");
    ASSERT_TRUE(readAreas);
    // The area layer's id comes back as set.
    EXPECT_EQ(readAreas->getId(), "areas-2");
    EXPECT_EQ(readAreas->areas(), areas->areas());
}

}  // namespace
}  // namespace vexa::robot_platforms
