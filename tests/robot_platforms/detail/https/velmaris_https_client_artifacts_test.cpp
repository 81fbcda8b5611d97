// The REST client's artifact operations against the simulated controller over loopback HTTPS:
// the request each one sends (the usage in the path), the replies they decode, and the usages
// refused before anything is sent.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/line_json.h"
#include "core/metadata_json.h"
#include "core/pose_entry_json.h"
#include "core/pose_json.h"
#include "core/rectangle_json.h"
#include "features/artifact_provider/rectangle_area_json.h"
#include "sim/rest_sim.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/https_request_shapes.h"
#include "support/robot_platforms/https_sim_client.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::test {
namespace {

using features::artifact_provider::ArtifactUsage;
using features::artifact_provider::RectangleArea;
using vexa::test::sim::Behaviour;

// Holds the samples for the request rows. artifact_shapes captures an instance by reference, so it
// must outlive the helper call that runs those rows.
struct ArtifactSamples {
    ArtifactSamples()
        : area(ArtifactUsage(7), core::Point(0.0f, 0.0f), core::Point(2.0f, 0.0f), 0.5f),
          line(core::Point(0.0f, 0.0f), core::Point(1.0f, 1.0f), 7) {
        // The id and the usage are left out of the added form in kRestAreaToAdd but kept in the
        // edit body.
        area.id = 9;
        pose = core::Pose(core::Location(1.0, 2.0, 0.0), core::Rotation(0.5, 0.0, 0.0));
        poi.name() = "door";
        metadata.set("color", "blue");
        monitorArea = features::location_provider::RectangleF(0.0f, 0.5f, 2.0f, 3.0f);
    }

    RectangleArea area;
    core::Line line;
    core::Pose pose;
    core::PoseEntry poi;
    core::Metadata metadata;
    features::location_provider::RectangleF monitorArea;
};

// The area as it is added: band and metadata, without id and usage.
const char kRestAreaToAdd[] =
    "{\"area\":{\"end\":{\"x\":2.0,\"y\":0.0},\"half_width\":0.5,\"start\":{\"x\":0.0,\"y\":0.0}},"
    "\"metadata\":null}";
// The line as this interface writes it.
const char kRestLineText[] =
    "{\"endp\":{\"x\":1.0,\"y\":1.0},\"id\":7,\"startp\":{\"x\":0.0,\"y\":0.0}}";

// Builds rows for expect_request_shapes: name, call, method, path, body and, where given, the code
// the completion must carry. The lambdas hold s by reference.
std::vector<HttpsShape> artifact_shapes(const ArtifactSamples& s) {
    // Computed once, so that several rows embed the same text the client writes.
    const std::string monitorArea = form(s.monitorArea);
    const std::string poi = form(s.poi);
    // What the controller answers to a collection left out or a key it does not hold.
    const boost::system::error_code refused = velmaris::make_error_code(velmaris::http_bad_request);
    return {
        {"GetRectangleAreas",
         [](HttpsClient& c, const Completed& done) {
             // Usage 4 appears in the path as forbidden_area.
             c.asyncGetRectangleAreas(ArtifactUsage(4), done);
         },
         "GET", "artifact/v1/rectangle-areas/forbidden_area", ""},
        {"AddRectangleArea",
         [&s](HttpsClient& c, const Completed& done) {
             // Usage 3 appears as maintenance_area, and the body is the added form without id and
             // usage.
             c.asyncAddRectangleArea(ArtifactUsage(3), s.area, done);
         },
         "POST", "artifact/v1/rectangle-areas/maintenance_area", json_body(kRestAreaToAdd)},
        // The body keeps the area's own usage; the path follows the argument.
        {"EditRectangleArea",
         [&s](HttpsClient& c, const Completed& done) {
             // The path follows the argument's usage 4, while the body, written whole, keeps the
             // area's own usage 7 and its id 9.
             c.asyncEditRectangleArea(ArtifactUsage(4), s.area, done);
         },
         "PUT", "artifact/v1/rectangle-areas/forbidden_area", form(s.area) + "\n"},
        {"AddRectangleAreas",
         [&s](HttpsClient& c, const Completed& done) {
             // A list of areas is sent as a JSON array of added forms; usage 6 appears as
             // elevator_area.
             c.asyncAddRectangleAreas(ArtifactUsage(6), {s.area, s.area}, done);
         },
         "POST", "artifact/v1/rectangle-areas/elevator_area",
         json_body("[@,@]", {kRestAreaToAdd, kRestAreaToAdd})},
        {"AddRectangleAreas with none",
         [](HttpsClient& c, const Completed& done) {
             // An empty list sends no body, and the controller's bad-request answer is expected as
             // the code; usage 10 appears as restricted_area.
             c.asyncAddRectangleAreas(ArtifactUsage(10), {}, done);
         },
         "POST", "artifact/v1/rectangle-areas/restricted_area", "", refused},
        {"ClearRectangleAreas",
         [](HttpsClient& c, const Completed& done) {
             // Usage 7 appears as dangerous_area, and clearing is a DELETE on the collection.
             c.asyncClearRectangleAreas(ArtifactUsage(7), done);
         },
         "DELETE", "artifact/v1/rectangle-areas/dangerous_area", ""},
        {"GetLines of walls",
         [](HttpsClient& c, const Completed& done) { c.asyncGetLines(ArtifactUsage(0), done); },
         "GET", "artifact/v1/lines/walls", ""},
        {"AddLine",
         [&s](HttpsClient& c, const Completed& done) {
             // For lines, usage 0 appears as walls and usage 1 as tracks.
             c.asyncAddLine(ArtifactUsage(1), s.line, done);
         },
         "POST", "artifact/v1/lines/tracks", json_body(kRestLineText)},
        {"RemoveLineById",
         [](HttpsClient& c, const Completed& done) {
             // The line id is appended as the last path segment.
             c.asyncRemoveLineById(ArtifactUsage(0), 12u, done);
         },
         "DELETE", "artifact/v1/lines/walls/12", ""},
        {"RemoveLineById with the largest id",
         [](HttpsClient& c, const Completed& done) {
             // The largest 32-bit id appears in the path in full.
             c.asyncRemoveLineById(ArtifactUsage(1), 4294967295u, done);
         },
         "DELETE", "artifact/v1/lines/tracks/4294967295", ""},
        {"ClearLines",
         [](HttpsClient& c, const Completed& done) { c.asyncClearLines(ArtifactUsage(0), done); },
         "DELETE", "artifactprovider/walls", ""},
        {"MoveLine",
         [&s](HttpsClient& c, const Completed& done) {
             // Moving uses the artifactprovider paths, with "move" joined to the collection name,
             // as in movetracks.
             c.asyncMoveLine(ArtifactUsage(1), s.line, done);
         },
         "PUT", "artifactprovider/movetracks", json_body(kRestLineText)},
        {"MoveLines",
         [&s](HttpsClient& c, const Completed& done) {
             c.asyncMoveLines(ArtifactUsage(0), {s.line, s.line}, done);
         },
         "PUT", "artifactprovider/movewalls", json_body("[@,@]", {kRestLineText, kRestLineText})},
        {"MoveLines with none",
         [](HttpsClient& c, const Completed& done) {
             // As with areas, an empty list sends no body and is expected to be refused.
             c.asyncMoveLines(ArtifactUsage(0), {}, done);
         },
         "PUT", "artifactprovider/movewalls", "", refused},
        {"GetMapDiscrepancyMonitorAreas",
         [](HttpsClient& c, const Completed& done) { c.asyncGetMapDiscrepancyMonitorAreas(done); },
         "GET", "artifactprovider/getmapdiscrepancymonitorareas", ""},
        {"AddMapDiscrepancyMonitorArea",
         [&s](HttpsClient& c, const Completed& done) {
             // A single monitor area is sent as its own form.
             c.asyncAddMapDiscrepancyMonitorArea(s.monitorArea, done);
         },
         "POST", "artifactprovider/addmapdiscrepancymonitorarea", monitorArea + "\n"},
        {"AddMapDiscrepancyMonitorAreas",
         [&s](HttpsClient& c, const Completed& done) {
             c.asyncAddMapDiscrepancyMonitorAreas({s.monitorArea, s.monitorArea}, done);
         },
         "POST", "artifactprovider/addmapdiscrepancymonitorareas",
         json_body("[@,@]", {monitorArea, monitorArea})},
        {"AddMapDiscrepancyMonitorAreas with none",
         [](HttpsClient& c, const Completed& done) {
             // Unlike the empty lists of areas and lines, an empty monitor-area list sends no body
             // and expects no error code.
             c.asyncAddMapDiscrepancyMonitorAreas({}, done);
         },
         "POST", "artifactprovider/addmapdiscrepancymonitorareas", ""},
        {"RemoveMapDiscrepancyMonitorAreas",
         [&s](HttpsClient& c, const Completed& done) {
             c.asyncRemoveMapDiscrepancyMonitorAreas({s.monitorArea}, done);
         },
         "POST", "artifactprovider/removemapdiscrepancymonitorareas",
         json_body("[@]", {monitorArea})},
        {"ClearMapDiscrepancyMonitorAreas",
         [](HttpsClient& c, const Completed& done) {
             c.asyncClearMapDiscrepancyMonitorAreas(done);
         },
         "POST", "artifactprovider/clearmapdiscrepancymonitorareas", ""},
        {"GetPOIs", [](HttpsClient& c, const Completed& done) { c.asyncGetPOIs(done); }, "GET",
         "locationprovider/pois", ""},
        {"SetPOIs",
         [&s](HttpsClient& c, const Completed& done) {
             // POIs are sent under a payload object keyed by name, and an empty map sends payload
             // null.
             c.asyncSetPOIs({{"p1", s.poi}}, done);
         },
         "PUT", "locationprovider/pois", json_body("{\"payload\":{\"p1\":@}}", {poi})},
        {"SetPOIs with none",
         [](HttpsClient& c, const Completed& done) { c.asyncSetPOIs({}, done); }, "PUT",
         "locationprovider/pois", "{\"payload\":null}\n"},
        {"AddPOI", [&s](HttpsClient& c, const Completed& done) { c.asyncAddPOI(s.poi, done); },
         "POST", "artifactprovider/poi", poi + "\n"},
        {"AddPOI on the current pose",
         [](HttpsClient& c, const Completed& done) {
             // Adding on the current pose sends only the name and the metadata, and empty metadata
             // writes as null. QueryPOI and ErasePOI below send the key as a bare JSON string, and
             // the empty key is expected to be refused.
             c.asyncAddPOI(std::string("here"), core::Metadata(), done);
         },
         "POST", "artifactprovider/addpoioncurrentpose", "{\"metadata\":null,\"name\":\"here\"}\n"},
        {"EditPOI", [&s](HttpsClient& c, const Completed& done) { c.asyncEditPOI(s.poi, done); },
         "PUT", "artifactprovider/poi", poi + "\n"},
        {"QueryPOI with an empty key",
         [](HttpsClient& c, const Completed& done) { c.asyncQueryPOI("", done); }, "POST",
         "artifactprovider/querypoi", "\"\"\n", refused},
        {"QueryClosestPOI",
         [&s](HttpsClient& c, const Completed& done) { c.asyncQueryClosestPOI(s.pose, done); },
         "POST", "artifactprovider/queryclosestpoi", form(s.pose) + "\n"},
        {"ErasePOI", [](HttpsClient& c, const Completed& done) { c.asyncErasePOI("p1", done); },
         "DELETE", "artifactprovider/poi", "\"p1\"\n"},
        {"ClearPOIs", [](HttpsClient& c, const Completed& done) { c.asyncClearPOIs(done); }, "POST",
         "artifactprovider/clearpois", ""},
        {"AdjustPOIs", [](HttpsClient& c, const Completed& done) { c.asyncAdjustPOIs(done); },
         "POST", "artifactprovider/adjustpois", ""},
    };
}

// Runs against the simulated controller through rest_ and client_ from HttpsSimTest.
class VelmarisHttpsClientArtifactsTest : public HttpsSimTest {};

TEST_F(VelmarisHttpsClientArtifactsTest, EveryOperationSendsItsMethodResourceAndBody) {
    const ArtifactSamples samples;
    // samples stays alive until the helper returns, as the captured references require.
    expect_request_shapes(rest_, *client_, artifact_shapes(samples));
}

// Every operation that names a collection by usage refuses the usages without one; an area
// whose own usage has no name fails while its body is written.
TEST_F(VelmarisHttpsClientArtifactsTest, RefusesUsagesWithoutACollection) {
    const ArtifactSamples s;
    // Each operation takes the usage as a parameter, so the loop below can try it with each
    // refused usage.
    const std::vector<
        std::pair<const char*, std::function<void(HttpsClient&, ArtifactUsage, const Completed&)>>>
        operations = {
            {"GetRectangleAreas", [](HttpsClient& c, ArtifactUsage u,
                                     const Completed& d) { c.asyncGetRectangleAreas(u, d); }},
            {"AddRectangleArea",
             [&s](HttpsClient& c, ArtifactUsage u, const Completed& d) {
                 c.asyncAddRectangleArea(u, s.area, d);
             }},
            {"EditRectangleArea",
             [&s](HttpsClient& c, ArtifactUsage u, const Completed& d) {
                 c.asyncEditRectangleArea(u, s.area, d);
             }},
            {"AddRectangleAreas",
             [&s](HttpsClient& c, ArtifactUsage u, const Completed& d) {
                 c.asyncAddRectangleAreas(u, {s.area}, d);
             }},
            {"ClearRectangleAreas", [](HttpsClient& c, ArtifactUsage u,
                                       const Completed& d) { c.asyncClearRectangleAreas(u, d); }},
            {"GetLines",
             [](HttpsClient& c, ArtifactUsage u, const Completed& d) { c.asyncGetLines(u, d); }},
            {"AddLine", [&s](HttpsClient& c, ArtifactUsage u,
                             const Completed& d) { c.asyncAddLine(u, s.line, d); }},
            {"RemoveLineById", [](HttpsClient& c, ArtifactUsage u,
                                  const Completed& d) { c.asyncRemoveLineById(u, 3u, d); }},
            {"ClearLines",
             [](HttpsClient& c, ArtifactUsage u, const Completed& d) { c.asyncClearLines(u, d); }},
            {"MoveLine", [&s](HttpsClient& c, ArtifactUsage u,
                              const Completed& d) { c.asyncMoveLine(u, s.line, d); }},
            {"MoveLines", [&s](HttpsClient& c, ArtifactUsage u,
                               const Completed& d) { c.asyncMoveLines(u, {s.line}, d); }},
        };
    std::vector<HttpsRefusal> refusals;
    // Usages 2, 5, 8, 9, 11 and -1 are expected to have no collection name; with the 11 operations
    // this makes 66 rows.
    for (const ArtifactUsage usage : {ArtifactUsage(2), ArtifactUsage(5), ArtifactUsage(8),
                                      ArtifactUsage(9), ArtifactUsage(11), ArtifactUsage(-1)}) {
        for (const auto& [name, call] : operations) {
            // The init-capture copies the function, because a lambda cannot capture a structured
            // binding before C++20. usage is copied because the loop variable ends before the rows
            // run.
            refusals.push_back(
                {std::string(name) + " with usage " + std::to_string(usage),
                 [call = call, usage](HttpsClient& c, const Completed& d) { call(c, usage, d); },
                 "usage"});
        }
    }
    // The path usage 4 has a name but the area's own usage 11 does not, so the refusal comes from
    // writing the body and is reported as "value" rather than "usage".
    RectangleArea unnamed = s.area;
    unnamed.usage = ArtifactUsage(11);
    refusals.push_back({"EditRectangleArea of an area whose usage has no name",
                        [&unnamed](HttpsClient& c, const Completed& d) {
                            c.asyncEditRectangleArea(ArtifactUsage(4), unnamed, d);
                        },
                        "value"});
    // Every row must throw before sending, so the controller gets no request and the completion is
    // never called.
    expect_refused_before_sending(rest_, *client_, refusals);
}

// What the controller keeps from these requests reads back through the operations that list it.
TEST_F(VelmarisHttpsClientArtifactsTest, ArtifactsAddedReadBack) {
    const ArtifactSamples s;
    // Each add must succeed before its list is read, since the list checks depend on what the
    // controller kept.
    ASSERT_TRUE(
        call<bool>([&](auto d) { client_->asyncAddLine(ArtifactUsage(0), s.line, d); }).value);
    const HttpsOutcome<std::vector<core::Line>> walls =
        call<std::vector<core::Line>>([&](auto d) { client_->asyncGetLines(ArtifactUsage(0), d); });
    EXPECT_FALSE(walls.code);
    // Compared by form, so the line read back must write exactly as the one added.
    EXPECT_EQ(form(std::vector<core::Line>{s.line}), form(walls.value));

    ASSERT_TRUE(call<bool>([&](auto d) {
                    client_->asyncAddRectangleArea(ArtifactUsage(4), s.area, d);
                }).value);
    const HttpsOutcome<std::vector<RectangleArea>> areas = call<std::vector<RectangleArea>>(
        [&](auto d) { client_->asyncGetRectangleAreas(ArtifactUsage(4), d); });
    EXPECT_FALSE(areas.code);
    ASSERT_EQ(1u, areas.value.size());
    // The area was added under usage 4 while its own usage is 7. It reads back with usage 4, the
    // collection it was added to, and its id is not compared.
    EXPECT_EQ(s.area.rect.start(), areas.value[0].rect.start());
    EXPECT_EQ(s.area.rect.end(), areas.value[0].rect.end());
    EXPECT_EQ(s.area.rect.halfWidth(), areas.value[0].rect.halfWidth());
    EXPECT_EQ(ArtifactUsage(4), areas.value[0].usage);

    ASSERT_TRUE(call<bool>([&](auto d) {
                    client_->asyncAddMapDiscrepancyMonitorArea(s.monitorArea, d);
                }).value);
    const HttpsOutcome<std::vector<features::location_provider::RectangleF>> monitorAreas =
        call<std::vector<features::location_provider::RectangleF>>(
            [&](auto d) { client_->asyncGetMapDiscrepancyMonitorAreas(d); });
    ASSERT_EQ(1u, monitorAreas.value.size());
    // The monitor area must come back with the same form.
    EXPECT_EQ(form(s.monitorArea), form(monitorAreas.value[0]));

    // The POI's name "door" serves as its key for QueryPOI and GetPOIs.
    ASSERT_TRUE(call<bool>([&](auto d) { client_->asyncAddPOI(s.poi, d); }).value);
    const HttpsOutcome<std::pair<std::string, core::PoseEntry>> found =
        call<std::pair<std::string, core::PoseEntry>>(
            [&](auto d) { client_->asyncQueryPOI("door", d); });
    EXPECT_FALSE(found.code);
    EXPECT_EQ("door", found.value.first);
    EXPECT_EQ("door", found.value.second.name());
    const HttpsOutcome<std::map<std::string, core::PoseEntry>> pois =
        call<std::map<std::string, core::PoseEntry>>([&](auto d) { client_->asyncGetPOIs(d); });
    ASSERT_EQ(1u, pois.value.size());
    EXPECT_EQ("door", pois.value.begin()->first);
}

// A yes-or-no answer reports a missing resource; a list reads it as empty.
TEST_F(VelmarisHttpsClientArtifactsTest, NotFoundIsACodeForTruthValuesAndEmptyForLists) {
    // ErasePOI answers yes or no, so the 404 is reported as http_not_found.
    rest_.setBehaviour("DELETE /api/core/artifactprovider/poi", Behaviour::httpStatus(404));
    EXPECT_EQ(velmaris::make_error_code(velmaris::http_not_found),
              call<bool>([&](auto d) { client_->asyncErasePOI("p1", d); }).code);
    // A list answered with 404 completes without error and empty.
    rest_.setBehaviour("GET /api/core/artifact/v1/lines/tracks", Behaviour::httpStatus(404));
    const HttpsOutcome<std::vector<core::Line>> lines =
        call<std::vector<core::Line>>([&](auto d) { client_->asyncGetLines(ArtifactUsage(1), d); });
    EXPECT_FALSE(lines.code);
    EXPECT_TRUE(lines.value.empty());
}

}  // namespace
}  // namespace vexa::robot_platforms::test
