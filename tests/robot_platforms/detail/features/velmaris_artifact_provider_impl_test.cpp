/*
 * Tests VelmarisArtifactProviderImpl in two ways. Against FakeAsyncClient, SetUp gives each query
 * a fixed answer from ArtifactSamples, answerChanges gives every changing request a bool, and
 * CallLog records each request as text. A table built by artifact_rows pairs each provider
 * operation with the request text it must send and the result text it must return. Against the
 * simulated controller of SimClientTest, the other tests check line and area ids, separation by
 * usage, removal by id or by value, points of interest by name, and rejection of a usage without a
 * wire name before any request.
 */
#include "vexa/robot_platforms/detail/features/velmaris_artifact_provider_impl.h"

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "core/line_json.h"
#include "core/metadata_json.h"
#include "core/pose_entry_json.h"
#include "core/pose_json.h"
#include "core/rectangle_json.h"
#include "features/artifact_provider/rectangle_area_json.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/call_log.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/sim_client.h"

namespace vexa::robot_platforms::detail {
namespace {

using features::artifact_provider::ArtifactUsage;
using features::artifact_provider::RectangleArea;
using vexa::test::argument_text;
using vexa::test::CallLog;
using vexa::test::FakeAsyncClient;
// The rectangle type the provider uses for map discrepancy monitor areas.
typedef features::detail::ArtifactProviderImpl::RectangleF ArtifactRectangle;

// Short names for the four usages the table and the simulated tests use.
constexpr ArtifactUsage kArtifactWalls = features::artifact_provider::ArtifactUsageVirtualWall;
constexpr ArtifactUsage kArtifactTracks = features::artifact_provider::ArtifactUsageVirtualTrack;
constexpr ArtifactUsage kArtifactForbidden =
    features::artifact_provider::ArtifactUsageForbiddenArea;
constexpr ArtifactUsage kArtifactCoverage = features::artifact_provider::ArtifactUsageCoverageArea;

// Builds a named entry at (x, y) on the floor plane with zero rotation.
core::PoseEntry artifact_poi(const std::string& name, double x, double y) {
    core::PoseEntry entry;
    entry.name() = name;
    entry.pose() = core::Pose(core::Location(x, y, 0.0), core::Rotation(0.0, 0.0, 0.0));
    return entry;
}

// Arguments and answers of the table, each unlike its default.
struct ArtifactSamples {
    // Fills the metadata and map in the body, after the kitchen member has been initialized, since
    // pois holds that entry under its name.
    ArtifactSamples() {
        metadata.set("floor", "2");
        pois["kitchen"] = kitchen;
    }

    // An area of usage "coverage", sent with usage "forbidden" beside it.
    RectangleArea area{kArtifactCoverage, core::Point(0.0f, 0.0f), core::Point(2.0f, 0.0f), 0.5f};
    RectangleArea other{kArtifactForbidden, core::Point(1.0f, 1.0f), core::Point(1.0f, 3.0f),
                        0.25f};
    // line and moved share id 7; moved is line shifted 0.5 along x, as a move request would send
    // it.
    core::Line line{core::Point(0.0f, 0.0f), core::Point(1.0f, 1.0f), 7};
    core::Line moved{core::Point(0.5f, 0.0f), core::Point(1.5f, 1.0f), 7};
    ArtifactRectangle monitor{0.0f, 0.5f, 2.0f, 3.0f};
    core::Metadata metadata;
    core::PoseEntry kitchen = artifact_poi("kitchen", 1.0, 2.0);
    std::map<std::string, core::PoseEntry> pois;
    core::Pose pose{core::Location(1.0, 1.5, 0.0), core::Rotation(0.0, 0.0, 0.0)};
};

// One table row: the operation's name for traces, a call that runs it and renders its result as
// text, the request text CallLog must record, and the expected result text.
struct ArtifactRow {
    const char* operation;
    std::function<std::string(features::detail::ArtifactProviderImpl&)> run;  // the result's text
    std::string request;
    std::string result;  // "accepted": the bool the controller answered
};

std::vector<ArtifactRow> artifact_rows(const ArtifactSamples& s) {
    // Both helpers render values as text, so requests and results of any type compare as strings.
    const auto text = [](auto&&... args) { return CallLog::text(args...); };
    const auto result = [](const auto& value) { return argument_text(value); };
    const std::string accepted = "accepted";
    // The ids go in the order 3, then 1; the expected request is built from the same vector, so a
    // provider that reordered them would fail.
    const std::vector<std::uint32_t> ids{3, 1};
    // Empty lists are passed on as they are; their rows expect a request with an empty list, not a
    // skipped call.
    const std::vector<core::Line> noLines;
    const std::vector<ArtifactRectangle> noAreas;
    // Rows that use locals of this function capture by copy, because the rows outlive it. Rows
    // that use s capture it by reference, so s must outlive every call of run.
    return {
        {"getRectangleAreas",
         [=](auto& f) { return result(f.getRectangleAreas(kArtifactForbidden)); },
         text("asyncGetRectangleAreas", kArtifactForbidden),
         result(std::vector<RectangleArea>{s.area})},
        {"addRectangleArea",
         [&, result](auto& f) { return result(f.addRectangleArea(kArtifactForbidden, s.area)); },
         text("asyncAddRectangleArea", kArtifactForbidden, s.area), accepted},
        {"editRectangleArea",
         [&, result](auto& f) { return result(f.editRectangleArea(kArtifactCoverage, s.other)); },
         text("asyncEditRectangleArea", kArtifactCoverage, s.other), accepted},
        {"addRectangleAreas",
         [&, result](auto& f) {
             // The braced list reaches the provider as a vector in this order, other then area,
             // matching the expected request.
             return result(f.addRectangleAreas(kArtifactForbidden, {s.other, s.area}));
         },
         text("asyncAddRectangleAreas", kArtifactForbidden,
              std::vector<RectangleArea>{s.other, s.area}),
         accepted},
        {"removeRectangleAreaByIds",
         [=](auto& f) { return result(f.removeRectangleAreaByIds(kArtifactForbidden, ids)); },
         text("asyncRemoveRectangleAreaByIds", kArtifactForbidden, ids), accepted},
        {"clearRectangleAreas",
         [=](auto& f) { return result(f.clearRectangleAreas(kArtifactCoverage)); },
         text("asyncClearRectangleAreas", kArtifactCoverage), accepted},
        {"getLines", [=](auto& f) { return result(f.getLines(kArtifactTracks)); },
         text("asyncGetLines", kArtifactTracks), result(std::vector<core::Line>{s.line})},
        {"addLine", [&, result](auto& f) { return result(f.addLine(kArtifactWalls, s.line)); },
         text("asyncAddLine", kArtifactWalls, s.line), accepted},
        {"addLines", [=](auto& f) { return result(f.addLines(kArtifactTracks, noLines)); },
         text("asyncAddLines", kArtifactTracks, noLines), accepted},
        {"removeLineById", [=](auto& f) { return result(f.removeLineById(kArtifactWalls, 7)); },
         text("asyncRemoveLineById", kArtifactWalls, 7u), accepted},
        {"clearLines", [=](auto& f) { return result(f.clearLines(kArtifactTracks)); },
         text("asyncClearLines", kArtifactTracks), accepted},
        {"moveLine", [&, result](auto& f) { return result(f.moveLine(kArtifactWalls, s.moved)); },
         text("asyncMoveLine", kArtifactWalls, s.moved), accepted},
        {"moveLines",
         [&, result](auto& f) {
             // The order moved then line must also reach the request unchanged.
             return result(f.moveLines(kArtifactTracks, {s.moved, s.line}));
         },
         text("asyncMoveLines", kArtifactTracks, std::vector<core::Line>{s.moved, s.line}),
         accepted},
        {"getMapDiscrepancyMonitorAreas",
         [=](auto& f) { return result(f.getMapDiscrepancyMonitorAreas()); },
         text("asyncGetMapDiscrepancyMonitorAreas"),
         result(std::vector<ArtifactRectangle>{s.monitor})},
        {"addMapDiscrepancyMonitorArea",
         [&, result](auto& f) { return result(f.addMapDiscrepancyMonitorArea(s.monitor)); },
         text("asyncAddMapDiscrepancyMonitorArea", s.monitor), accepted},
        {"addMapDiscrepancyMonitorAreas",
         [=](auto& f) { return result(f.addMapDiscrepancyMonitorAreas(noAreas)); },
         text("asyncAddMapDiscrepancyMonitorAreas", noAreas), accepted},
        {"removeMapDiscrepancyMonitorAreas",
         [&, result](auto& f) { return result(f.removeMapDiscrepancyMonitorAreas({s.monitor})); },
         text("asyncRemoveMapDiscrepancyMonitorAreas", std::vector<ArtifactRectangle>{s.monitor}),
         accepted},
        {"clearMapDiscrepancyMonitorAreas",
         [=](auto& f) { return result(f.clearMapDiscrepancyMonitorAreas()); },
         text("asyncClearMapDiscrepancyMonitorAreas"), accepted},
        {"setPOIs", [=](auto& f) { return result(f.setPOIs({})); },
         text("asyncSetPOIs", std::map<std::string, core::PoseEntry>()), accepted},
        {"getPOIs", [=](auto& f) { return result(f.getPOIs()); }, text("asyncGetPOIs"),
         result(s.pois)},
        {"addPOI", [&, result](auto& f) { return result(f.addPOI(s.kitchen)); },
         text("asyncAddPOI", s.kitchen), accepted},
        {"editPOI", [&, result](auto& f) { return result(f.editPOI(s.kitchen)); },
         text("asyncEditPOI", s.kitchen), accepted},
        {"addPOIOnCurrentPose",
         [&, result](auto& f) { return result(f.addPOIOnCurrentPose("desk", s.metadata)); },
         text("asyncAddPOI", std::string("desk"), s.metadata), result(s.kitchen)},
        {"queryPOI", [=](auto& f) { return result(f.queryPOI("kitchen")); },
         text("asyncQueryPOI", std::string("kitchen")),
         result(std::make_pair(std::string("kitchen"), s.kitchen))},
        {"queryClosestPOI", [&, result](auto& f) { return result(f.queryClosestPOI(s.pose)); },
         text("asyncQueryClosestPOI", s.pose),
         result(std::make_pair(std::string("kitchen"), s.kitchen))},
        {"erasePOI", [=](auto& f) { return result(f.erasePOI("kitchen")); },
         text("asyncErasePOI", std::string("kitchen")), accepted},
        {"clearPOIs", [=](auto& f) { return result(f.clearPOIs()); }, text("asyncClearPOIs"),
         accepted},
        {"adjustPOIs", [=](auto& f) { return result(f.adjustPOIs()); }, text("asyncAdjustPOIs"),
         accepted},
    };
}

class VelmarisArtifactProviderImplTest : public testing::Test {
protected:
    // Short alias for the client whose member pointers name the handled operations.
    typedef VelmarisAsyncClient C;

    // Queries get fixed answers from samples_; the name passed with each answer is what CallLog
    // records for that request.
    void SetUp() override {
        log_.answer(*client_, &C::asyncGetRectangleAreas, "asyncGetRectangleAreas",
                    std::vector<RectangleArea>{samples_.area});
        log_.answer(*client_, &C::asyncGetLines, "asyncGetLines",
                    std::vector<core::Line>{samples_.line});
        log_.answer(*client_, &C::asyncGetMapDiscrepancyMonitorAreas,
                    "asyncGetMapDiscrepancyMonitorAreas",
                    std::vector<ArtifactRectangle>{samples_.monitor});
        log_.answer(*client_, &C::asyncGetPOIs, "asyncGetPOIs", samples_.pois);
        // asyncAddPOI is overloaded; this cast picks the form that takes a name and metadata and
        // answers an entry, the form addPOIOnCurrentPose uses.
        typedef void (C::*AddOnCurrentPose)(const std::string&, const core::Metadata&,
                                            C::Completion<core::PoseEntry>);
        log_.answer(*client_, static_cast<AddOnCurrentPose>(&C::asyncAddPOI), "asyncAddPOI",
                    samples_.kitchen);
        log_.answer(*client_, &C::asyncQueryPOI, "asyncQueryPOI",
                    std::make_pair(std::string("kitchen"), samples_.kitchen));
        log_.answer(*client_, &C::asyncQueryClosestPOI, "asyncQueryClosestPOI",
                    std::make_pair(std::string("kitchen"), samples_.kitchen));
        // Changing requests start out accepted; the table test installs them again for each round.
        answerChanges(true);
    }

    // Every request that changes something is answered with `accepted`.
    void answerChanges(bool accepted) {
        log_.answer(*client_, &C::asyncAddRectangleArea, "asyncAddRectangleArea", accepted);
        log_.answer(*client_, &C::asyncEditRectangleArea, "asyncEditRectangleArea", accepted);
        log_.answer(*client_, &C::asyncAddRectangleAreas, "asyncAddRectangleAreas", accepted);
        log_.answer(*client_, &C::asyncRemoveRectangleAreaByIds, "asyncRemoveRectangleAreaByIds",
                    accepted);
        log_.answer(*client_, &C::asyncClearRectangleAreas, "asyncClearRectangleAreas", accepted);
        log_.answer(*client_, &C::asyncAddLine, "asyncAddLine", accepted);
        log_.answer(*client_, &C::asyncAddLines, "asyncAddLines", accepted);
        log_.answer(*client_, &C::asyncRemoveLineById, "asyncRemoveLineById", accepted);
        log_.answer(*client_, &C::asyncClearLines, "asyncClearLines", accepted);
        log_.answer(*client_, &C::asyncMoveLine, "asyncMoveLine", accepted);
        log_.answer(*client_, &C::asyncMoveLines, "asyncMoveLines", accepted);
        log_.answer(*client_, &C::asyncAddMapDiscrepancyMonitorArea,
                    "asyncAddMapDiscrepancyMonitorArea", accepted);
        log_.answer(*client_, &C::asyncAddMapDiscrepancyMonitorAreas,
                    "asyncAddMapDiscrepancyMonitorAreas", accepted);
        log_.answer(*client_, &C::asyncRemoveMapDiscrepancyMonitorAreas,
                    "asyncRemoveMapDiscrepancyMonitorAreas", accepted);
        log_.answer(*client_, &C::asyncClearMapDiscrepancyMonitorAreas,
                    "asyncClearMapDiscrepancyMonitorAreas", accepted);
        log_.answer(*client_, &C::asyncSetPOIs, "asyncSetPOIs", accepted);
        // The other asyncAddPOI form takes an entry and answers a bool, the form addPOI uses.
        typedef void (C::*AddEntry)(const core::PoseEntry&, C::Completion<bool>);
        log_.answer(*client_, static_cast<AddEntry>(&C::asyncAddPOI), "asyncAddPOI", accepted);
        log_.answer(*client_, &C::asyncEditPOI, "asyncEditPOI", accepted);
        log_.answer(*client_, &C::asyncErasePOI, "asyncErasePOI", accepted);
        log_.answer(*client_, &C::asyncClearPOIs, "asyncClearPOIs", accepted);
        log_.answer(*client_, &C::asyncAdjustPOIs, "asyncAdjustPOIs", accepted);
    }

    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    // Members initialize in declaration order, so client_ exists before feature_ is built on it.
    boost::shared_ptr<VelmarisArtifactProviderImpl> feature_ =
        boost::make_shared<VelmarisArtifactProviderImpl>(client_);
    ArtifactSamples samples_;
    CallLog log_;
};

// Each operation makes exactly one request with its arguments as given (empty lists included,
// the usage beside an area of another usage) and returns the answer as it came: a refusal is
// false, not an error.
TEST_F(VelmarisArtifactProviderImplTest, EachOperationMakesItsOneRequestAndReturnsTheAnswer) {
    const std::vector<ArtifactRow> rows = artifact_rows(samples_);
    // Each row runs once with every change accepted and once with every change refused; a refusal
    // must come back as false, not as an exception.
    for (bool accepted : {true, false}) {
        answerChanges(accepted);
        for (const ArtifactRow& row : rows) {
            SCOPED_TRACE(row.operation);
            // Rows marked "accepted" expect the bool of the current round; the others expect their
            // fixed query answer.
            const std::string expected =
                row.result == "accepted" ? argument_text(accepted) : row.result;
            EXPECT_EQ(row.run(*feature_), expected);
            // The log must hold only this row's request, so a row that sends none, two, or the
            // wrong arguments fails here.
            EXPECT_EQ(log_.take(), std::vector<std::string>{row.request});
        }
    }
}

// The artifact feature over the line protocol, against the simulated controller on 127.0.0.1.
class VelmarisArtifactProviderImplSimTest : public robot_platforms::test::SimClientTest {
protected:
    // Built on the client that SimClientTest connects to the simulated controller.
    VelmarisArtifactProviderImpl artifacts_{client_};
};

std::vector<std::string> artifact_line_ids(const std::vector<core::Line>& lines) {
    std::vector<std::string> ids;
    for (const core::Line& line : lines) {
        ids.push_back(std::to_string(line.id()) + "@" + std::to_string(line.startP().x()));
    }
    return ids;
}

// Walls travel by the wall commands and tracks by the line commands; the controller numbers lines
// that come without an id and keeps each usage apart.
TEST_F(VelmarisArtifactProviderImplSimTest, WallsAndTracksAreKeptApartAndReadBack) {
    // A line built without an id leaves the numbering to the controller.
    const core::Line unnumbered(core::Point(1.0f, 0.0f), core::Point(1.0f, 2.0f));
    EXPECT_TRUE(artifacts_.addLine(kArtifactWalls, unnumbered));
    EXPECT_TRUE(artifacts_.addLines(
        kArtifactTracks,
        {core::Line(core::Point(2.0f, 0.0f), core::Point(2.0f, 1.0f), 5), unnumbered}));
    // The wall, added first, is numbered 1; the unnumbered track comes after the given id 5 as 6.
    EXPECT_EQ(artifact_line_ids(artifacts_.getLines(kArtifactWalls)),
              (std::vector<std::string>{"1@1.000000"}));
    EXPECT_EQ(artifact_line_ids(artifacts_.getLines(kArtifactTracks)),
              (std::vector<std::string>{"5@2.000000", "6@1.000000"}));

    // moveLine finds the track by its id 5 and moves it to x 3, and the list order stays the same.
    EXPECT_TRUE(artifacts_.moveLine(
        kArtifactTracks, core::Line(core::Point(3.0f, 0.0f), core::Point(3.0f, 1.0f), 5)));
    EXPECT_EQ(artifact_line_ids(artifacts_.getLines(kArtifactTracks)),
              (std::vector<std::string>{"5@3.000000", "6@1.000000"}));
    EXPECT_TRUE(artifacts_.removeLineById(kArtifactWalls, 1));
    // Removing an id that is already gone is refused with false rather than an error.
    EXPECT_FALSE(artifacts_.removeLineById(kArtifactWalls, 1));
    EXPECT_TRUE(artifacts_.getLines(kArtifactWalls).empty());
    EXPECT_TRUE(artifacts_.clearLines(kArtifactTracks));
    EXPECT_TRUE(artifacts_.getLines(kArtifactTracks).empty());

    // Each listed wire command must have reached the simulated controller at least once, so walls
    // and tracks each went by their own commands.
    for (const char* command : {"addwall", "getwalls", "clearwallbyid", "addlines", "getlines",
                                "moveline", "clearlines"}) {
        EXPECT_FALSE(sim_.requests(command).empty()) << command;
    }
}

// A usage without a wire name fails while the request is built: the caller gets the error at once
// and the controller sees nothing.
TEST_F(VelmarisArtifactProviderImplSimTest, AUsageWithoutANameFailsBeforeAnythingIsSent) {
    // Each call with this usage throws std::invalid_argument.
    const auto unnamed = static_cast<ArtifactUsage>(11);
    EXPECT_THROW(artifacts_.getLines(unnamed), std::invalid_argument);
    EXPECT_THROW(artifacts_.addLines(unnamed, {}), std::invalid_argument);
    EXPECT_THROW(artifacts_.clearRectangleAreas(unnamed), std::invalid_argument);
    // This valid request is the only one the controller counts, so the three failed calls sent
    // nothing.
    EXPECT_TRUE(artifacts_.getLines(kArtifactWalls).empty());
    EXPECT_EQ(sim_.requestCount(), 1u);
}

// The controller numbers new areas; an edit or a removal names the area by that number.
TEST_F(VelmarisArtifactProviderImplSimTest, RectangleAreasAreNumberedEditedAndRemovedById) {
    // Three equal areas are added, one alone and two as a batch; the controller gives each its own
    // non-zero id.
    const RectangleArea area(kArtifactForbidden, core::Point(0.0f, 0.0f), core::Point(2.0f, 0.0f),
                             0.5f);
    EXPECT_TRUE(artifacts_.addRectangleArea(kArtifactForbidden, area));
    EXPECT_TRUE(artifacts_.addRectangleAreas(kArtifactForbidden, {area, area}));
    std::vector<RectangleArea> areas = artifacts_.getRectangleAreas(kArtifactForbidden);
    ASSERT_EQ(areas.size(), 3u);
    // Areas of another usage are kept apart, so coverage stays empty.
    EXPECT_TRUE(artifacts_.getRectangleAreas(kArtifactCoverage).empty());
    const std::uint32_t first = areas[0].id;
    EXPECT_NE(first, 0u);
    EXPECT_NE(areas[1].id, first);

    RectangleArea edited = areas[0];
    edited.metadata.set("name", "stairs");
    // The edit names the area by the id the controller gave it; the count stays 3 and the area
    // stays first.
    EXPECT_TRUE(artifacts_.editRectangleArea(kArtifactForbidden, edited));
    areas = artifacts_.getRectangleAreas(kArtifactForbidden);
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].metadata.get("name"), "stairs");

    // Removing the first and third ids leaves only the middle area, whose id differs from first.
    EXPECT_TRUE(artifacts_.removeRectangleAreaByIds(kArtifactForbidden, {first, areas[2].id}));
    areas = artifacts_.getRectangleAreas(kArtifactForbidden);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_NE(areas[0].id, first);
    EXPECT_TRUE(artifacts_.clearRectangleAreas(kArtifactForbidden));
    EXPECT_TRUE(artifacts_.getRectangleAreas(kArtifactForbidden).empty());
}

TEST_F(VelmarisArtifactProviderImplSimTest, MonitorAreasAreAddedAndRemovedByValue) {
    // Monitor areas carry no id, so removal matches by value.
    const ArtifactRectangle a(0.0f, 0.5f, 2.0f, 3.0f);
    const ArtifactRectangle b(1.0f, 1.0f, 0.5f, 0.5f);
    EXPECT_TRUE(artifacts_.addMapDiscrepancyMonitorArea(a));
    EXPECT_TRUE(artifacts_.addMapDiscrepancyMonitorAreas({b, a}));
    // Before this the list holds a, b, a; removing a drops both copies and leaves only b.
    EXPECT_TRUE(artifacts_.removeMapDiscrepancyMonitorAreas({a}));
    const std::vector<ArtifactRectangle> kept = artifacts_.getMapDiscrepancyMonitorAreas();
    ASSERT_EQ(kept.size(), 1u);
    // The areas are compared through their text form.
    EXPECT_EQ(argument_text(kept[0]), argument_text(b));
    EXPECT_TRUE(artifacts_.clearMapDiscrepancyMonitorAreas());
    EXPECT_TRUE(artifacts_.getMapDiscrepancyMonitorAreas().empty());
}

// Points of interest are kept by name; the one added at the current pose lies where the robot
// stands.
TEST_F(VelmarisArtifactProviderImplSimTest, PointsOfInterestAreKeptByName) {
    // The robot stands at (4, 4), where addPOIOnCurrentPose will place the new entry.
    sim_.state().setPose({4.0, 4.0});
    // setPOIs replaces the whole set with the one kitchen entry.
    EXPECT_TRUE(artifacts_.setPOIs({{"kitchen", artifact_poi("kitchen", 1.0, 2.0)}}));
    core::PoseEntry kitchen = artifacts_.getPOIs().at("kitchen");
    EXPECT_EQ(kitchen.pose().x(), 1.0);
    kitchen.tags() = {"food"};
    EXPECT_TRUE(artifacts_.editPOI(kitchen));
    // Editing a name that is not kept is refused with false.
    EXPECT_FALSE(artifacts_.editPOI(artifact_poi("cellar", 0.0, 0.0)));
    EXPECT_TRUE(artifacts_.addPOI(artifact_poi("door", 0.0, 0.0)));

    core::Metadata metadata;
    metadata.set("floor", "2");
    const core::PoseEntry desk = artifacts_.addPOIOnCurrentPose("desk", metadata);
    EXPECT_EQ(desk.name(), "desk");
    EXPECT_EQ(desk.pose().x(), 4.0);
    EXPECT_EQ(desk.metadata().get("floor"), "2");

    EXPECT_EQ(artifacts_.queryPOI("kitchen").second.tags(), std::vector<std::string>{"food"});
    // From (3.5, 4) the desk at (4, 4) is 0.5 away, nearer than the kitchen at (1, 2) or the door
    // at (0, 0).
    EXPECT_EQ(artifacts_
                  .queryClosestPOI(
                      core::Pose(core::Location(3.5, 4.0, 0.0), core::Rotation(0.0, 0.0, 0.0)))
                  .first,
              "desk");
    EXPECT_TRUE(artifacts_.adjustPOIs());
    EXPECT_TRUE(artifacts_.erasePOI("door"));
    // Erasing a name that is already gone is refused with false.
    EXPECT_FALSE(artifacts_.erasePOI("door"));
    // The kitchen and the desk remain after the door is erased.
    EXPECT_EQ(artifacts_.getPOIs().size(), 2u);
    EXPECT_TRUE(artifacts_.clearPOIs());
    EXPECT_TRUE(artifacts_.getPOIs().empty());
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
