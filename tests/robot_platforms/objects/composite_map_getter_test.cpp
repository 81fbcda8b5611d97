/*
 * Tests CompositeMapGetter against a FakeAsyncClient whose operations are scripted per test,
 * checking the requests it sends, the progress items it announces and the layers it builds. The
 * fixture answers every operation by default; a test overrides single operations with answer,
 * refuse or handle, then calls download, which builds a fresh getter on the same client, so every
 * override must be registered before that call. Requests are recorded in a CallLog as call text
 * and compared in order through takeCalls, and announced items collect in GetterProgress. Helpers
 * reduce layers to comparable strings (usages, pose entry text) so expectations can be written as
 * plain vectors.
 */
#include "vexa/robot_platforms/objects/composite_map_getter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/optional/optional.hpp>

#include "core/line.h"
#include "core/pose.h"
#include "core/pose_entry.h"
#include "core/rectangle_json.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/image_features_map.h"
#include "features/location_provider/points_map.h"
#include "features/location_provider/rectangle_area_map.h"
#include "support/robot_platforms/call_log.h"
#include "support/robot_platforms/fake_async_client.h"
#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"
#include "vexa/robot_platforms/objects/image_features_map_layer.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"
#include "vexa/robot_platforms/objects/points_map_layer.h"
#include "vexa/robot_platforms/objects/pose_map_layer.h"
#include "vexa/robot_platforms/objects/rectangle_area_map_layer.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::objects {
namespace {

namespace lp = features::location_provider;
using robot_platforms::detail::VelmarisAsyncClient;
using vexa::test::CallLog;
using vexa::test::FakeAsyncClient;

using GetterDone = FakeAsyncClient::Completion<lp::Map>;

// Announced items in order, and a cancel that a test (or a handler) may raise at any time.
class GetterProgress : public CompositeMapGetter::ProgressCallbackBase {
public:
    // Both values go straight to the base; as AWaitEndsAfterItsPeriods shows, they bound each
    // wait, so (3, 5) gives up on a silent controller after three 5 ms periods and 0 periods time
    // out before any answer is awaited.
    GetterProgress(unsigned int periods, unsigned int periodMs)
        : ProgressCallbackBase(periods, periodMs) {}

    // The getter polls this; the flag is atomic so a test, or a handler running inside a download,
    // can raise it at any moment.
    bool isCompositeMapGetterCancelRequested() const override { return cancel; }
    // Called with each item's name before it is fetched; tests compare the whole sequence, so a
    // skipped or reordered announcement fails the order checks.
    void onCompositeMapGetterProgessItemInGetting(const std::string& item) override {
        items.push_back(item);
    }

    // Starts false; tests set it before a download to check that nothing is sent, or from a
    // handler to cancel mid-download.
    std::atomic<bool> cancel{false};
    // Never cleared between downloads, so tests reusing one progress object read back() or slice
    // past the six fixed items.
    std::vector<std::string> items;
};

// Gives an entry one tag, flags 3 and one metadata key, so its text reads "flags 3 tags 1 metadata
// 1" when the getter keeps it whole and "flags 0 tags 0 metadata 0" when it is rebuilt as the home
// dock.
core::PoseEntry getter_entry(const std::string& name, double x) {
    core::PoseEntry entry;
    entry.name() = name;
    entry.pose() = core::Pose(core::Location(x, 0, 0));
    entry.tags() = {"tag"};
    entry.flags() = 3;
    entry.metadata().set("k", std::string("v"));
    return entry;
}

// A map of each type as the controller sends it; the kind tells the feature maps apart.
lp::Map getter_map(lp::MapType type, lp::MapKind kind) {
    // Only the four types the getter requests have a case; any other type reaches the empty
    // lp::Map at the end.
    switch (type) {
        case lp::MapTypeBitmap8Bit: {
            lp::BitmapMap grid = lp::BitmapMap::createMap();
            // Read back by the full download test as origin (1.5, -2), dimension 2 by 1,
            // resolution 0.05 and cells {7, 9}.
            grid.setMapData(1.5f, -2, 2, 1, 0.05f, {7, 9}, 11);
            return grid;
        }
        case lp::MapTypePoints: {
            lp::PointsMap points = lp::PointsMap::createMap(0);
            points.resize(1);
            // Id 3 is what the full download test checks on the points layer.
            points[0].id() = 3;
            return points;
        }
        case lp::MapTypeImageFeatures: {
            lp::ImageFeaturesMap features = lp::ImageFeaturesMap::createMap(0);
            // The feature type follows the kind, so the dbow layer and the marker layer can be
            // told apart after the download.
            features.setFeatureType(kind == lp::MapKindDbowMap
                                        ? lp::ImageFeaturesMap::FeatureTypeBagOfWords
                                        : lp::ImageFeaturesMap::FeatureTypeMarker);
            lp::ImageFeaturesObservation observation;
            observation.database_id() = 9;
            // Two equal observations with database id 9; the test checks the count of two and the
            // id of the second.
            features.addObservations({observation, observation});
            return features;
        }
        case lp::MapTypeRectangleAreas: {
            lp::RectangleAreaMap areas = lp::RectangleAreaMap::createMap(0);
            // Checked as the layer's getId, showing the id is carried over from the reply.
            areas.Id() = "areas-1";
            areas.addRectangleAreas({features::artifact_provider::RectangleArea()});
            return areas;
        }
    }
    // Reached only for a type without a case above.
    return lp::Map();
}

core::Line getter_line(std::int32_t id, float x) {
    // A vertical line from (x, 1) to (x, 2); x shows which of two lines with one id survived.
    return core::Line({x, 1}, {x, 2}, id);
}

// A client whose controller answers every item the getter asks for; tests replace single
// operations. Each request is recorded as its call text.
class CompositeMapGetterTest : public testing::Test {
protected:
    // Every test starts from a controller that answers everything, so it only states the operation
    // it changes.
    CompositeMapGetterTest() { answerEverything(); }

    void answerEverything() {
        // This area (-1, -2, 3, 4) must appear in every map request of a full download.
        answer(&VelmarisAsyncClient::asyncGetKnownArea, "knownArea", lp::RectangleF(-1, -2, 3, 4));
        // Registered directly rather than through answer because the reply depends on the
        // requested type and kind; the recorded text holds type, area and kind.
        client_->on(&VelmarisAsyncClient::asyncGetMap,
                    [this](const lp::MapType& type, const lp::RectangleF& area,
                           const lp::MapKind& kind, GetterDone done) {
                        log_.record(CallLog::text("map", type, area, kind));
                        done(boost::system::error_code(), getter_map(type, kind));
                    });
        // Two lines share id 7 and one has id -1, so the tests can see that the later id-7 line
        // wins and that -1 reads as 4294967295.
        answer(&VelmarisAsyncClient::asyncGetLines, "lines",
               std::vector<core::Line>{getter_line(7, 1), getter_line(-1, 2), getter_line(7, 3)});
        answer(&VelmarisAsyncClient::asyncGetHomeDocks, "homeDocks",
               std::vector<core::PoseEntry>{getter_entry("dock", 5)});
        // The full download never asks for this, since the docks answer with one entry; it is
        // requested only when the docks give nothing.
        answer(&VelmarisAsyncClient::asyncGetHomePose, "homePose",
               boost::optional<core::Pose>(core::Pose(core::Location(8, 0, 0))));
        answer(&VelmarisAsyncClient::asyncGetPOIs, "pois",
               std::map<std::string, core::PoseEntry>{{"p", getter_entry("p", 6)}});
        // Dbow, marker and uwb each yield a feature map request; the filtered explorer kind yields
        // none.
        answer(&VelmarisAsyncClient::asyncGetMapKinds, "mapKinds",
               std::vector<lp::MapKind>{lp::MapKindDbowMap, lp::MapKindFilteredExplorerMap,
                                        lp::MapKindMarkerMap, lp::MapKindUwbMap});
    }

    // Records each call of `operation` as its call text under `name` and completes it with
    // success and `value`.
    template <class Operation, class T>
    void answer(Operation operation, const std::string& name, const T& value) {
        // CallLog registers the handler on client_, records each call's text under name and
        // completes it with value.
        log_.answer(*client_, operation, name, value);
    }

    // The same, refused with `code`.
    template <class Operation>
    void refuse(Operation operation, const std::string& name, velmaris::errc code) {
        // failWith builds a reply that completes the request with the given velmaris error.
        log_.handle(*client_, operation, name,
                    FakeAsyncClient::failWith(velmaris::make_error_code(code)));
    }

    // Records each call and hands its completion to `reply`.
    template <class Operation, class Reply>
    void handle(Operation operation, const std::string& name, Reply reply) {
        // Unlike answer, the reply receives the completion and decides whether and when to call
        // it, which lets the wait and cancel tests leave a request open.
        log_.handle(*client_, operation, name, reply);
    }

    // Returns the calls recorded since the last take; the loop tests call it each time so each
    // download is compared with its own requests only.
    std::vector<std::string> takeCalls() { return log_.take(); }

    // A new getter per call, all on the shared client_, so each download sees every handler
    // registered before it; progress may be null.
    boost::shared_ptr<CompositeMap> download(CompositeMapGetter::ProgressCallbackBase* progress) {
        CompositeMapGetter getter(CompositeMapGetter::argument_t(client_), progress);
        return getter.getCompositeMap();
    }

    // Shared by every getter that download builds, so handlers persist across downloads within one
    // test.
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    // Generous: no answer in these tests comes late.
    GetterProgress progress_{50, 1000};

    // Collects call texts across downloads until takeCalls hands them out.
    CallLog log_;
};

// Usage strings in layer order, the quickest check of which layers exist and where.
std::vector<std::string> getter_layer_usages(const CompositeMap& map) {
    std::vector<std::string> usages;
    for (const boost::shared_ptr<MapLayer>& layer : map.maps()) {
        usages.push_back(layer->getUsage());
    }
    return usages;
}

template <class Layer>
const Layer& getter_layer(const CompositeMap& map, std::size_t index) {
    // at() throws for an index past the last layer, and the cast yields null for a layer of
    // another class.
    const auto layer = boost::dynamic_pointer_cast<Layer>(map.maps().at(index));
    EXPECT_TRUE(layer) << "layer " << index;
    // Also compares the stored type with the class's Type, which the cast alone does not check.
    EXPECT_EQ(layer->getType(), Layer::Type);
    return *layer;
}

// The text of a request for a map of `type` and `kind` within `area`.
std::string getter_map_call(lp::MapType type, const lp::RectangleF& area, lp::MapKind kind) {
    // Built by the same CallLog::text as the fixture's map handler, so expected and recorded
    // strings match character for character.
    return CallLog::text("map", type, area, kind);
}

// One entry of a pose layer as text; a fresh uuid name reads "<uuid>".
std::string getter_entry_text(const std::string& key, const core::PoseEntry& entry) {
    const auto shown = [](const std::string& name) {
        // 36 characters is the length of a textual uuid; such names read "<uuid>" so expectations
        // never depend on a generated value, e.g. a dock renamed from "home_dock" reads
        // "<uuid>=<uuid>@1.000000 ...".
        return name.size() == 36 && name != "home_dock" ? std::string("<uuid>") : name;
    };
    // std::to_string prints six decimals, so x 5 reads "5.000000"; tags and metadata are shown
    // only as counts.
    return shown(key) + "=" + shown(entry.name()) + "@" + std::to_string(entry.pose().x()) +
           " flags " + std::to_string(entry.flags()) + " tags " +
           std::to_string(entry.tags().size()) + " metadata " +
           std::to_string(entry.metadata().dict().size());
}

std::vector<std::string> getter_entries(const PoseMapLayer& layer) {
    std::vector<std::string> texts;
    for (const auto& entry : layer.poses()) {
        texts.push_back(getter_entry_text(entry.first, entry.second));
    }
    // A fresh uuid sorts anywhere among the names.
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The whole download: every item announced and fetched once in its order, every map bounded by
// the known area, each layer filled from its answer.
TEST_F(CompositeMapGetterTest, FetchesEachItemInOrderWithinTheKnownArea) {
    // progress_ allows 50 periods of 1000 ms per wait, far more than any answer here needs.
    const boost::shared_ptr<CompositeMap> map = download(&progress_);
    ASSERT_TRUE(map);

    const lp::RectangleF area(-1, -2, 3, 4);
    // The two lines requests match the walls and tracks announced in that order; feature maps
    // follow in the reported kind order, the filtered explorer kind skipped, and rectangle areas
    // come last.
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{
                  "knownArea(0, 0)",
                  getter_map_call(lp::MapTypeBitmap8Bit, area, lp::MapKindExplorerMap),
                  "lines(0)",
                  "lines(1)",
                  "homeDocks()",
                  "pois()",
                  "mapKinds()",
                  getter_map_call(lp::MapTypeImageFeatures, area, lp::MapKindDbowMap),
                  getter_map_call(lp::MapTypeImageFeatures, area, lp::MapKindMarkerMap),
                  getter_map_call(lp::MapTypePoints, area, lp::MapKindUwbMap),
                  getter_map_call(lp::MapTypeRectangleAreas, area, lp::MapKindRectangleAreaMap),
              }));
    // The filtered explorer kind has no item, matching its missing request.
    EXPECT_EQ(progress_.items, (std::vector<std::string>{
                                   "known area of explore map", "explore map", "virtual walls",
                                   "virtual tracks", "home dock pose", "points of interest",
                                   "dbow map", "marker map", "uwb map", "rectangle area map"}));
    // Asserted because every later check picks its layer by position.
    ASSERT_EQ(getter_layer_usages(*map),
              (std::vector<std::string>{"explore", "virtual_walls", "virtual_tracks",
                                        "home_dock_pose", "point_of_interest", "dbow", "marker",
                                        "pointsmap", "rectangle_area"}));
    // The getter leaves the composite map's own metadata empty.
    EXPECT_TRUE(map->metadata().dict().empty());

    // Each grid field is copied from getter_map's bitmap.
    const GridMapLayer& grid = getter_layer<GridMapLayer>(*map, 0);
    EXPECT_EQ(grid.getOrigin(), core::Location(1.5, -2, 0));
    EXPECT_EQ(grid.getDimension(), Eigen::Vector2i(2, 1));
    EXPECT_EQ(grid.getResolution(), Eigen::Vector2f(0.05f, 0.05f));
    EXPECT_EQ(grid.mapData(), (std::vector<std::uint8_t>{7, 9}));

    // Lines are named by their id read as unsigned; the later of two lines with one id stays.
    const LineMapLayer& walls = getter_layer<LineMapLayer>(*map, 1);
    // Three lines with two distinct ids give two entries.
    ASSERT_EQ(walls.lines().size(), 2u);
    // The line at x 3 is the later id-7 line; it replaced the one at x 1.
    const Line& seven = walls.lines().at("7");
    EXPECT_EQ(seven.name, "7");
    EXPECT_EQ(seven.start, core::Location(3, 1, 0));
    EXPECT_EQ(seven.end, core::Location(3, 2, 0));
    // Id -1 read as a 32-bit unsigned value is 4294967295; its line is the one at x 2.
    EXPECT_EQ(walls.lines().at("4294967295").start, core::Location(2, 1, 0));
    // Tracks are answered with the same three lines, so they also collapse to two.
    EXPECT_EQ(getter_layer<LineMapLayer>(*map, 2).lines().size(), 2u);

    // A single dock named "dock" is stored under "home_dock" and rebuilt from its pose alone: x 5
    // stays, flags, tags and metadata become zero.
    EXPECT_EQ(getter_entries(getter_layer<PoseMapLayer>(*map, 3)),
              (std::vector<std::string>{"home_dock=home_dock@5.000000 flags 0 tags 0 metadata 0"}));
    // Points of interest keep their key and their whole entry.
    EXPECT_EQ(getter_entries(getter_layer<PoseMapLayer>(*map, 4)),
              (std::vector<std::string>{"p=p@6.000000 flags 3 tags 1 metadata 1"}));

    const ImageFeaturesMapLayer& dbow = getter_layer<ImageFeaturesMapLayer>(*map, 5);
    // The dbow kind produced a bag-of-words reply in getter_map, and the layer keeps that type.
    EXPECT_EQ(dbow.getFeatureType(), lp::ImageFeaturesMap::FeatureTypeBagOfWords);
    ASSERT_EQ(dbow.featureObs().size(), 2u);
    EXPECT_EQ(dbow.featureObs()[1].database_id(), 9u);
    EXPECT_EQ(getter_layer<ImageFeaturesMapLayer>(*map, 6).getFeatureType(),
              lp::ImageFeaturesMap::FeatureTypeMarker);
    const PointsMapLayer& points = getter_layer<PointsMapLayer>(*map, 7);
    ASSERT_EQ(points.points().size(), 1u);
    EXPECT_EQ(points.points()[0].id(), 3u);
    const RectangleAreaMapLayer& areas = getter_layer<RectangleAreaMapLayer>(*map, 8);
    EXPECT_EQ(areas.getId(), "areas-1");
    EXPECT_EQ(areas.areas().size(), 1u);
}

// A kind reported twice is fetched twice; kinds without a feature map are passed over silently.
TEST_F(CompositeMapGetterTest, FetchesAFeatureMapPerReportedKind) {
    // The sweep kind has no feature map; uwb is reported twice.
    answer(&VelmarisAsyncClient::asyncGetMapKinds, "mapKinds",
           std::vector<lp::MapKind>{lp::MapKindUwbMap, lp::MapKindSweepMap, lp::MapKindUwbMap});
    const boost::shared_ptr<CompositeMap> map = download(&progress_);
    ASSERT_TRUE(map);
    EXPECT_EQ(getter_layer_usages(*map),
              (std::vector<std::string>{"explore", "virtual_walls", "virtual_tracks",
                                        "home_dock_pose", "point_of_interest", "pointsmap",
                                        "pointsmap", "rectangle_area"}));
    // Past the six fixed items: uwb map twice and then the rectangle areas; the sweep kind is
    // never announced.
    EXPECT_EQ(std::vector<std::string>(progress_.items.begin() + 6, progress_.items.end()),
              (std::vector<std::string>{"uwb map", "uwb map", "rectangle area map"}));
}

// The three refusals make an item unavailable, not the download: the area becomes all zeros and
// still bounds every map request, the map kinds become the points map alone, the home docks fall
// back to the home pose, and the explore map, walls and tracks stay as bare layers.
TEST_F(CompositeMapGetterTest, RefusedItemsAreLeftOutOrEmpty) {
    // Each code in turn refuses every operation; the handlers are registered anew on each pass.
    for (const velmaris::errc code :
         {velmaris::unsupported_command, velmaris::http_forbidden, velmaris::http_not_found}) {
        SCOPED_TRACE(code);
        refuse(&VelmarisAsyncClient::asyncGetKnownArea, "knownArea", code);
        refuse(&VelmarisAsyncClient::asyncGetMap, "map", code);
        refuse(&VelmarisAsyncClient::asyncGetLines, "lines", code);
        refuse(&VelmarisAsyncClient::asyncGetHomeDocks, "homeDocks", code);
        refuse(&VelmarisAsyncClient::asyncGetHomePose, "homePose", code);
        refuse(&VelmarisAsyncClient::asyncGetPOIs, "pois", code);
        refuse(&VelmarisAsyncClient::asyncGetMapKinds, "mapKinds", code);

        // Null progress: nothing is announced and there is no cancel to poll.
        const boost::shared_ptr<CompositeMap> map = download(nullptr);
        ASSERT_TRUE(map);
        // Default-constructed, this is the area the getter uses when the known area is refused.
        const lp::RectangleF zero;
        // homePose() appears because the docks were refused; with the kinds refused only the uwb
        // points map is requested, then the rectangle areas.
        EXPECT_EQ(takeCalls(),
                  (std::vector<std::string>{
                      "knownArea(0, 0)",
                      getter_map_call(lp::MapTypeBitmap8Bit, zero, lp::MapKindExplorerMap),
                      "lines(0)",
                      "lines(1)",
                      "homeDocks()",
                      "homePose()",
                      "pois()",
                      "mapKinds()",
                      getter_map_call(lp::MapTypePoints, zero, lp::MapKindUwbMap),
                      getter_map_call(lp::MapTypeRectangleAreas, zero, lp::MapKindRectangleAreaMap),
                  }));
        // Docks, home pose, points of interest, points map and rectangle areas all refused, so
        // only the three bare layers remain.
        ASSERT_EQ(getter_layer_usages(*map),
                  (std::vector<std::string>{"explore", "virtual_walls", "virtual_tracks"}));
        EXPECT_TRUE(getter_layer<GridMapLayer>(*map, 0).mapData().empty());
        EXPECT_TRUE(getter_layer<LineMapLayer>(*map, 1).lines().empty());
        EXPECT_TRUE(getter_layer<LineMapLayer>(*map, 2).lines().empty());
    }
}

// Any other failure ends the download with its exception; a reply that does not parse is
// absorbed for the rectangle areas alone.
TEST_F(CompositeMapGetterTest, OtherFailuresEndTheDownload) {
    // Replaces the map handler so that only requests of one type fail and the rest are answered,
    // placing a failure at a single map.
    const auto failMapsOf = [this](lp::MapType failing, velmaris::errc code) {
        client_->on(&VelmarisAsyncClient::asyncGetMap,
                    [failing, code](const lp::MapType& type, const lp::RectangleF&,
                                    const lp::MapKind& kind, GetterDone done) {
                        if (type == failing) {
                            // failWith returns a reply that is applied to done at once.
                            FakeAsyncClient::failWith(velmaris::make_error_code(code))(done);
                        } else {
                            done(boost::system::error_code(), getter_map(type, kind));
                        }
                    });
    };
    // Each row names the broken item, sets up its failure and gives the getClassName expected from
    // the thrown exception.
    const struct {
        std::string failing;
        std::function<void()> fail;
        std::string exception;
    } rows[] = {
        {"known area",
         [&] {
             refuse(&VelmarisAsyncClient::asyncGetKnownArea, "knownArea", velmaris::operation_fail);
         },
         "OperationFailException"},
        {"explore map", [&] { failMapsOf(lp::MapTypeBitmap8Bit, velmaris::parse_invalid); },
         "ParseInvalidException"},
        {"lines",
         [&] { refuse(&VelmarisAsyncClient::asyncGetLines, "lines", velmaris::connection_lost); },
         "ConnectionLostException"},
        {"home docks",
         [&] {
             refuse(&VelmarisAsyncClient::asyncGetHomeDocks, "homeDocks",
                    velmaris::request_timeout);
         },
         "RequestTimeOutException"},
        {"map kinds",
         [&] {
             refuse(&VelmarisAsyncClient::asyncGetMapKinds, "mapKinds", velmaris::parse_invalid);
         },
         "ParseInvalidException"},
        {"points map", [&] { failMapsOf(lp::MapTypePoints, velmaris::http_gateway_timeout); },
         "HttpGatewayTimeoutException"},
        {"rectangle areas",
         [&] { failMapsOf(lp::MapTypeRectangleAreas, velmaris::operation_fail); },
         "OperationFailException"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.failing);
        // Resets every handler first, so each row breaks only its own item on top of a fully
        // answering controller.
        answerEverything();
        row.fail();
        std::string thrown;
        try {
            download(nullptr);
        } catch (const system::detail::ExceptionBase& e) {
            // If download returns instead of throwing, thrown stays empty and the comparison with
            // the row fails.
            thrown = e.getClassName();
        }
        EXPECT_EQ(thrown, row.exception);
    }

    // Overrides the last row's failure with an unparseable reply; the last layer being the points
    // map shows no rectangle area layer was added.
    failMapsOf(lp::MapTypeRectangleAreas, velmaris::parse_invalid);
    const boost::shared_ptr<CompositeMap> map = download(nullptr);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->maps().back()->getUsage(), "pointsmap");
}

// Home docks: one dock is the home dock whatever its name; among several the name "home_dock"
// gives way to a fresh uuid and the first of two equal names stays; without docks the home pose
// stands in.
TEST_F(CompositeMapGetterTest, HomeDockLayerFromDocksOrHomePose) {
    using Docks = std::vector<core::PoseEntry>;
    // A missing docks value means the request is refused; empty entries mean no home dock layer is
    // expected.
    const struct {
        std::string name;
        boost::optional<Docks> docks;  // none: refused
        boost::optional<core::Pose> homePose;
        std::vector<std::string> entries;  // empty: no layer
    } rows[] = {
        {"refused, no home pose", boost::none, boost::none, {}},
        {"none, no home pose", Docks{}, boost::none, {}},
        {"none, a home pose",
         Docks{},
         core::Pose(core::Location(8, 0, 0)),
         {"home_dock=home_dock@8.000000 flags 0 tags 0 metadata 0"}},
        {"refused, a home pose",
         boost::none,
         core::Pose(core::Location(8, 0, 0)),
         {"home_dock=home_dock@8.000000 flags 0 tags 0 metadata 0"}},
        {"one",
         Docks{getter_entry("x", 5)},
         boost::none,
         {"home_dock=home_dock@5.000000 flags 0 tags 0 metadata 0"}},
        {"home_dock and another",
         Docks{getter_entry("home_dock", 1), getter_entry("b", 2)},
         boost::none,
         {"<uuid>=<uuid>@1.000000 flags 3 tags 1 metadata 1",
          "b=b@2.000000 flags 3 tags 1 metadata 1"}},
        {"two of one name",
         Docks{getter_entry("c", 1), getter_entry("c", 2)},
         boost::none,
         {"c=c@1.000000 flags 3 tags 1 metadata 1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.docks) {
            answer(&VelmarisAsyncClient::asyncGetHomeDocks, "homeDocks", *row.docks);
        } else {
            refuse(&VelmarisAsyncClient::asyncGetHomeDocks, "homeDocks",
                   velmaris::unsupported_command);
        }
        // Answered as an optional every time, so boost::none means the controller has no home pose
        // rather than refusing the request.
        answer(&VelmarisAsyncClient::asyncGetHomePose, "homePose", row.homePose);

        const boost::shared_ptr<CompositeMap> map = download(nullptr);
        ASSERT_TRUE(map);
        // When the home dock layer is absent, point_of_interest takes position 3, since layers
        // keep a fixed order.
        const bool present = getter_layer_usages(*map)[3] == "home_dock_pose";
        EXPECT_EQ(present, !row.entries.empty());
        if (present) {
            EXPECT_EQ(getter_entries(getter_layer<PoseMapLayer>(*map, 3)), row.entries);
        }
    }
}

// Points of interest answered with none still give a (empty) layer.
TEST_F(CompositeMapGetterTest, EmptyAnswersStillGiveLayers) {
    // Empty points of interest and empty lines, both answered with success.
    answer(&VelmarisAsyncClient::asyncGetPOIs, "pois", std::map<std::string, core::PoseEntry>());
    answer(&VelmarisAsyncClient::asyncGetLines, "lines", std::vector<core::Line>());
    const boost::shared_ptr<CompositeMap> map = download(nullptr);
    ASSERT_TRUE(map);
    // Position 4 shows the home dock layer still precedes it and that an empty answer yields a
    // layer.
    ASSERT_EQ(getter_layer_usages(*map)[4], "point_of_interest");
    EXPECT_TRUE(getter_layer<PoseMapLayer>(*map, 4).poses().empty());
    EXPECT_TRUE(getter_layer<LineMapLayer>(*map, 1).lines().empty());
}

// The bound of each wait comes from the callback: no periods time out at once, before anything
// is fetched; a controller that stays silent times out after the last period.
TEST_F(CompositeMapGetterTest, AWaitEndsAfterItsPeriods) {
    // With zero periods the first wait times out, yet the known area was still requested and
    // announced.
    GetterProgress noPeriods(0, 1000);
    EXPECT_THROW(download(&noPeriods), ConnectionTimeOutException);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"knownArea(0, 0)"});
    EXPECT_EQ(noPeriods.items, std::vector<std::string>{"known area of explore map"});

    // The completion is kept and never called.
    std::vector<GetterDone> unanswered;
    // The known area still answers, so the explore map request is the one left hanging.
    handle(&VelmarisAsyncClient::asyncGetMap, "map",
           [&unanswered](GetterDone done) { unanswered.push_back(done); });
    // Three periods of 5 ms: the silent map request times out after about 15 ms.
    GetterProgress short_(3, 5);
    EXPECT_THROW(download(&short_), ConnectionTimeOutException);
    EXPECT_EQ(short_.items.back(), "explore map");
    // Exactly one map request was made: the getter stops at the first unanswered one.
    EXPECT_EQ(unanswered.size(), 1u);
}

// A cancel before the download sends nothing; one during the last request makes the whole map
// void, and the late answer of the request given up goes nowhere.
TEST_F(CompositeMapGetterTest, CancelThroughTheCallback) {
    // Raised before the call: the getter returns null without a request or an announcement.
    progress_.cancel = true;
    EXPECT_FALSE(download(&progress_));
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_TRUE(progress_.items.empty());

    progress_.cancel = false;
    GetterDone lastRequest;
    // Answers every map except the rectangle areas, the last request; for that one the completion
    // is kept and cancel raised from inside the handler.
    client_->on(&VelmarisAsyncClient::asyncGetMap,
                [&](const lp::MapType& type, const lp::RectangleF&, const lp::MapKind& kind,
                    GetterDone done) {
                    if (type != lp::MapTypeRectangleAreas) {
                        done(boost::system::error_code(), getter_map(type, kind));
                        return;
                    }
                    lastRequest = done;
                    progress_.cancel = true;
                });
    // Even with every other item fetched, the cancel yields null rather than a partial map.
    EXPECT_FALSE(download(&progress_));
    EXPECT_EQ(progress_.items.back(), "rectangle area map");
    ASSERT_TRUE(lastRequest);
    // The kept completion is called after the getter has returned, so the late answer must be
    // tolerated.
    lastRequest(boost::system::error_code(),
                getter_map(lp::MapTypeRectangleAreas, lp::MapKindRectangleAreaMap));
}

// The overload for callers without exceptions says why it has no map.
TEST_F(CompositeMapGetterTest, ErrorTextOverloadSaysWhy) {
    // Seeded so the check shows a success clears the text.
    std::string text = "stale";
    CompositeMapGetter getter(CompositeMapGetter::argument_t(client_), &progress_);
    EXPECT_TRUE(getter.getCompositeMap(text));
    EXPECT_EQ(text, "");

    progress_.cancel = true;
    // A cancel returns null with the text "canceled.".
    EXPECT_FALSE(getter.getCompositeMap(text));
    EXPECT_EQ(text, "canceled.");
    progress_.cancel = false;

    // The throwing overload runs first to capture the message the text overload must repeat.
    refuse(&VelmarisAsyncClient::asyncGetKnownArea, "knownArea", velmaris::operation_fail);
    std::string expected;
    try {
        getter.getCompositeMap();
    } catch (const std::exception& e) {
        expected = e.what();
    }
    EXPECT_FALSE(getter.getCompositeMap(text));
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(text, expected);

    // A handler throwing an int, not a std::exception, checks the catch-all text.
    handle(&VelmarisAsyncClient::asyncGetKnownArea, "knownArea", [](auto) { throw 42; });
    EXPECT_FALSE(getter.getCompositeMap(text));
    EXPECT_EQ(text, "unknown exception.");
}

}  // namespace
}  // namespace vexa::robot_platforms::objects
