// The REST client's location provider and map operations against the simulated controller over
// loopback HTTPS: the request each one sends, the replies they decode, the binary map upload and
// download, and the arguments refused before anything is sent.
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/location_json.h"
#include "core/metadata_json.h"
#include "core/pose_entry_json.h"
#include "core/pose_json.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/points_map.h"
#include "features/location_provider/robot_floor_status_json.h"
#include "sim/rest_sim.h"
#include "support/byte_builder.h"
#include "support/print_optional.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/https_request_shapes.h"
#include "support/robot_platforms/https_sim_client.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/objects/map_package_json.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::test {
namespace {

namespace lp = features::location_provider;
using vexa::test::ByteBuilder;
using vexa::test::sim::Behaviour;

// Argument values the rows send.
struct LocationSamples {
    // Each sample is built once, and the expected bodies are formed from these same objects, so
    // rows compare the client's output with form of the identical value. The dock name holds a
    // blank and a slash to test the one-segment encoding of the dock operations.
    LocationSamples() {
        location = core::Location(1.25, -2.5, 0.0);
        other = core::Location(3.0, 4.0, 0.0);
        pose = core::Pose(core::Location(1.0, 2.0, 0.0), core::Rotation(0.5, 0.0, 0.0));
        dock.name() = "dock 2/a";
        metadata.set("color", "blue");
        area = lp::RectangleF(0.0f, 0.5f, 2.0f, 3.0f);
        lp::BitmapMap bitmap = lp::BitmapMap::createMap();
        // The position (0.5, -1), the 2 by 2 dimension, the resolution 0.05 and the four cells
        // match what bitmap_package_bytes writes, so the SetMap row can compare the uploaded bytes
        // exactly.
        bitmap.setMapData(0.5f, -1.0f, 2, 2, 0.05f, {0, 100, 255, 0}, 42);
        map = bitmap;
        floorStatus.building() = "B1";
        floorStatus.floor() = "3";
    }

    core::Location location;
    core::Location other;
    core::Pose pose;
    core::PoseEntry dock;
    core::Metadata metadata;
    lp::RectangleF area;
    lp::Map map;
    lp::RobotFloorStatus floorStatus;
};

// The sample bitmap's package in binary: the two flags, type and kind, then the bitmap's position,
// dimension, resolution and counted cells.
std::string bitmap_package_bytes(bool partially, std::int32_t kind) {
    // Fields are written in the order the client must emit them: two single-byte flags, then
    // 32-bit type and kind, floats for the position, 32-bit dimensions, one float resolution, and
    // the cells through counted. Any change in order or width breaks the byte comparison.
    const std::vector<std::uint8_t> bytes = ByteBuilder()
                                                .add<std::uint8_t>(1)
                                                .add<std::uint8_t>(partially ? 1 : 0)
                                                .add<std::int32_t>(lp::MapTypeBitmap8Bit)
                                                .add<std::int32_t>(kind)
                                                .add(0.5f)
                                                .add(-1.0f)
                                                .add<std::int32_t>(2)
                                                .add<std::int32_t>(2)
                                                .add(0.05f)
                                                .counted(std::vector<std::uint8_t>{0, 100, 255, 0})
                                                .bytes();
    // Copying through the iterator range keeps the zero bytes inside the package, which a C-string
    // constructor would cut off at the first zero.
    return std::string(bytes.begin(), bytes.end());
}

// The lambdas capture s by reference, so the samples must outlive the run of the rows. The three
// forms are computed once and reused in several expected bodies.
std::vector<HttpsShape> location_shapes(const LocationSamples& s) {
    const std::string pose = form(s.pose);
    const std::string dock = form(s.dock);
    const std::string location = form(s.location);
    // This code is the expected reply of the row whose request is still sent with an empty map but
    // is answered with bad request.
    const boost::system::error_code refused = velmaris::make_error_code(velmaris::http_bad_request);
    return {
        {"GetMap with an area",
         [&s](HttpsClient& c, const Completed& done) {
             // The area is placed in the body under "area". The sweep map kind is sent as 10 and
             // the 8-bit bitmap type as 0, as the expected body shows.
             c.asyncGetMap(lp::MapTypeBitmap8Bit, s.area, lp::MapKindSweepMap, done);
         },
         "GET", "locationprovider/map",
         json_body("{\"area\":@,\"kind\":10,\"partially\":false,\"type\":0}", {form(s.area)})},
        {"GetMap with an empty area",
         [](HttpsClient& c, const Completed& done) {
             // The rectangle has width 0 and height 1e-8, so it counts as empty and the "area" key
             // is left out of the body altogether.
             c.asyncGetMap(lp::MapTypeBitmap8Bit, lp::RectangleF(1.0f, 1.0f, 0.0f, 1e-8f),
                           lp::MapKindExplorerMap, done);
         },
         "GET", "locationprovider/map", "{\"kind\":0,\"partially\":false,\"type\":0}\n"},
        {"SetMap",
         [&s](HttpsClient& c, const Completed& done) {
             // This upload leaves the JSON path. It posts the binary package to a target that
             // begins with "/velmaris/" instead of a resource relative to the API root. The empty
             // fifth field and the sixth field, a content type, belong to this row alone. The
             // expected bytes carry partially true and kind 10.
             c.asyncSetMap(s.map, lp::MapTypeBitmap8Bit, lp::MapKindSweepMap, true, done);
         },
         "POST",
         "/velmaris/locationprovider/map",
         bitmap_package_bytes(true, 10),
         {},
         "application/vnd.kestova.cloud.version+json"},
        {"SetMapAndPose",
         [&s](HttpsClient& c, const Completed& done) {
             // Map and pose go together as a JSON array, with the package first and the pose
             // second; only SetMap uses the binary form.
             c.asyncSetMapAndPose(s.pose, s.map, lp::MapTypeBitmap8Bit, lp::MapKindExplorerMap,
                                  false, done);
         },
         "POST", "locationprovider/mapandpose",
         json_body("[@,@]", {form(detail::objects::MapPackage(s.map, lp::MapTypeBitmap8Bit,
                                                              lp::MapKindExplorerMap, false)),
                             pose})},
        {"SetMapAndPose with no map",
         [&s](HttpsClient& c, const Completed& done) {
             // Unlike SetMap, which refuses an empty map before sending, this sends a package
             // holding only kind, partially and type, and expects the controller's bad request
             // code.
             c.asyncSetMapAndPose(s.pose, lp::Map(), lp::MapTypeBitmap8Bit, lp::MapKindExplorerMap,
                                  false, done);
         },
         "POST", "locationprovider/mapandpose",
         json_body("[{\"kind\":0,\"partially\":false,\"type\":0},@]", {pose}), refused},
        {"GetKnownArea",
         [](HttpsClient& c, const Completed& done) {
             c.asyncGetKnownArea(lp::MapTypeBitmap8Bit, lp::MapKindExplorerMap, done);
         },
         "GET", "locationprovider/knownarea", "{\"kind\":0,\"partially\":false,\"type\":0}\n"},
        {"ClearMap of kind 0",
         [](HttpsClient& c, const Completed& done) {
             // The kind alone is the DELETE body, as the bare number "0\n".
             c.asyncClearMap(lp::MapKindExplorerMap, done);
         },
         "DELETE", "locationprovider/map", "0\n"},
        {"GetMapKinds", [](HttpsClient& c, const Completed& done) { c.asyncGetMapKinds(done); },
         "GET", "locationprovider/mapkinds", ""},
        {"GetLocation", [](HttpsClient& c, const Completed& done) { c.asyncGetLocation(done); },
         "GET", "locationprovider/location", ""},
        {"GetPose", [](HttpsClient& c, const Completed& done) { c.asyncGetPose(done); }, "GET",
         "slam/v1/localization/pose", ""},
        {"SetPose", [&s](HttpsClient& c, const Completed& done) { c.asyncSetPose(s.pose, done); },
         "POST", "locationprovider/pose", pose + "\n"},
        {"GetMapLocalization",
         [](HttpsClient& c, const Completed& done) { c.asyncGetMapLocalization(done); }, "GET",
         "locationprovider/maplocalization", ""},
        {"SetMapLocalization off",
         [](HttpsClient& c, const Completed& done) { c.asyncSetMapLocalization(false, done); },
         "PUT", "locationprovider/maplocalization", "false\n"},
        {"GetMapUpdate",
         [](HttpsClient& c, const Completed& done) {
             // This GET also carries a body: the kind as a bare number, "10\n".
             c.asyncGetMapUpdate(lp::MapKindSweepMap, done);
         },
         "GET", "locationprovider/mapupdate", "10\n"},
        {"SetMapUpdate",
         [](HttpsClient& c, const Completed& done) {
             // The flag and the kind go as one object whose keys are in alphabetical order.
             c.asyncSetMapUpdate(false, lp::MapKindExplorerMap, done);
         },
         "PUT", "locationprovider/mapupdate", "{\"kind\":0,\"value\":false}\n"},
        {"GetMapLoopClosure",
         [](HttpsClient& c, const Completed& done) { c.asyncGetMapLoopClosure(done); }, "GET",
         "locationprovider/loopclosure", ""},
        {"SetMapLoopClosure",
         [](HttpsClient& c, const Completed& done) { c.asyncSetMapLoopClosure(true, done); }, "PUT",
         "locationprovider/loopclosure", "{\"value\":true}\n"},
        {"GetLocalizationQuality",
         [](HttpsClient& c, const Completed& done) { c.asyncGetLocalizationQuality(done); }, "GET",
         "locationprovider/localizationquality", ""},
        {"GetAuxLocation",
         [](HttpsClient& c, const Completed& done) { c.asyncGetAuxLocation(done); }, "GET",
         "locationprovider/auxlocation", ""},
        {"GetHomePose", [](HttpsClient& c, const Completed& done) { c.asyncGetHomePose(done); },
         "GET", "locationprovider/homepose", ""},
        {"SetHomePose",
         [&s](HttpsClient& c, const Completed& done) { c.asyncSetHomePose(s.pose, done); }, "PUT",
         "locationprovider/sethomepose", pose + "\n"},
        {"GetHomeDocks", [](HttpsClient& c, const Completed& done) { c.asyncGetHomeDocks(done); },
         "GET", "locationprovider/homedocks", ""},
        {"SetHomeDocks with none",
         [](HttpsClient& c, const Completed& done) { c.asyncSetHomeDocks({}, done); }, "PUT",
         "locationprovider/homedocks", ""},
        {"SetHomeDocks",
         [&s](HttpsClient& c, const Completed& done) {
             // The default second dock is sent as its own form, so empty entries are not dropped.
             // The list with no docks sends no body rather than an empty array.
             c.asyncSetHomeDocks({s.dock, core::PoseEntry()}, done);
         },
         "PUT", "locationprovider/homedocks", json_body("[@,@]", {dock, form(core::PoseEntry())})},
        {"AddHomeDock",
         [&s](HttpsClient& c, const Completed& done) { c.asyncAddHomeDock(s.dock, done); }, "POST",
         "locationprovider/homedocks", dock + "\n"},
        {"RegisterHomeDock",
         [&s](HttpsClient& c, const Completed& done) { c.asyncRegisterHomeDock(s.metadata, done); },
         "POST", "locationprovider/homedocks/:register", "{\"metadata\":{\"color\":\"blue\"}}\n"},
        {"RegisterHomeDock without metadata",
         [](HttpsClient& c, const Completed& done) {
             // Default metadata is sent as null, while the sample metadata becomes an object with
             // its one key.
             c.asyncRegisterHomeDock(core::Metadata(), done);
         },
         "POST", "locationprovider/homedocks/:register", "{\"metadata\":null}\n"},
        // The name is one encoded segment: its blank and its slash cannot split the path.
        {"EditHomeDock",
         [&s](HttpsClient& c, const Completed& done) { c.asyncEditHomeDock(s.dock, done); }, "PUT",
         "locationprovider/homedocks/dock%202%2Fa", dock + "\n"},
        {"EraseHomeDock",
         [](HttpsClient& c, const Completed& done) { c.asyncEraseHomeDock("dock 2/a", done); },
         "DELETE", "locationprovider/homedocks/dock%202%2Fa", ""},
        {"ClearHomeDocks",
         [](HttpsClient& c, const Completed& done) { c.asyncClearHomeDocks(done); }, "DELETE",
         "locationprovider/homedocks", ""},
        {"GetAuxLocalizationStatus",
         [](HttpsClient& c, const Completed& done) {
             // The source is sent as its integer value, 3, under "source".
             c.asyncGetAuxLocalizationStatus(lp::AuxLocalizationSource(3), done);
         },
         "GET", "locationprovider/aux_localization_status", "{\"source\":3}\n"},
        {"PublishAuxiliaryPose",
         [&s](HttpsClient& c, const Completed& done) {
             c.asyncPublishAuxiliaryPose("uwb", s.pose, done);
         },
         "POST", "locationprovider/publishauxiliarypose",
         json_body("{\"pose\":@,\"source\":\"uwb\"}", {pose})},
        {"GetImuInRobotCoordinate",
         [](HttpsClient& c, const Completed& done) { c.asyncGetImuInRobotCoordinate(done); }, "GET",
         "locationprovider/getimuinrobotcoordinate", ""},
        {"GetTagPose", [](HttpsClient& c, const Completed& done) { c.asyncGetTagPose(done); },
         "GET", "locationprovider/tagpose", ""},
        {"SearchAttainableTarget",
         [&s](HttpsClient& c, const Completed& done) {
             // The float 0.1f, when printed as a JSON double, shows its exact binary value
             // 0.10000000149011612, so the expected body must spell it that way. The placeholders
             // fill in key order, so "end" takes other and "start" takes location.
             c.asyncSearchAttainableTarget(s.location, s.other, 0.1f, done);
         },
         "GET", "locationprovider/serachattainabletarget",
         json_body("{\"end\":@,\"serachdistance\":0.10000000149011612,\"start\":@}",
                   {form(s.other), location})},
        {"UpdateRobotFloorStatus",
         [&s](HttpsClient& c, const Completed& done) {
             c.asyncUpdateRobotFloorStatus(s.floorStatus, done);
         },
         "POST", "locationprovider/updaterobotfloorstatus", form(s.floorStatus) + "\n"},
        {"GetRobotFloorStatus",
         [](HttpsClient& c, const Completed& done) { c.asyncGetRobotFloorStatus(done); }, "GET",
         "locationprovider/getrobotfloorstatus", ""},
    };
}

class VelmarisHttpsClientLocationsTest : public HttpsSimTest {};

TEST_F(VelmarisHttpsClientLocationsTest, EveryOperationSendsItsMethodResourceAndBody) {
    // The const local lives through the whole call, which keeps the rows' reference captures
    // valid.
    const LocationSamples samples;
    expect_request_shapes(rest_, *client_, location_shapes(samples));
}

TEST_F(VelmarisHttpsClientLocationsTest, RefusesMapsDockNamesAndIdsThatCannotMakeARequest) {
    const LocationSamples s;
    // The points map lets the rows check that the declared map type must match the map's own type
    // in both directions, not only that a map exists.
    const lp::Map points = lp::PointsMap::createMap(0);
    expect_refused_before_sending(
        rest_, *client_,
        {
            {"SetMap without a map",
             [](HttpsClient& c, const Completed& done) {
                 c.asyncSetMap(lp::Map(), lp::MapTypeBitmap8Bit, lp::MapKindExplorerMap, false,
                               done);
             },
             "map"},
            {"SetMap of a bitmap as points",
             [&s](HttpsClient& c, const Completed& done) {
                 c.asyncSetMap(s.map, lp::MapTypePoints, lp::MapKindExplorerMap, false, done);
             },
             "map"},
            {"SetMap of points as a bitmap",
             [&points](HttpsClient& c, const Completed& done) {
                 c.asyncSetMap(points, lp::MapTypeBitmap8Bit, lp::MapKindExplorerMap, false, done);
             },
             "map"},
            {"EditHomeDock without a name",
             [](HttpsClient& c, const Completed& done) {
                 c.asyncEditHomeDock(core::PoseEntry(), done);
             },
             ""},
            {"EditHomeDock named ..",
             [](HttpsClient& c, const Completed& done) {
                 // A name of ".." would become a dot segment in the path, so it is refused just as
                 // the diagnosis commands are.
                 core::PoseEntry dock;
                 dock.name() = "..";
                 c.asyncEditHomeDock(dock, done);
             },
             ""},
            {"EraseHomeDock without an id",
             [](HttpsClient& c, const Completed& done) { c.asyncEraseHomeDock("", done); }, ""},
            {"EraseHomeDock of .",
             [](HttpsClient& c, const Completed& done) { c.asyncEraseHomeDock(".", done); }, ""},
        });
}

// The upload goes in binary under "/velmaris/", the download comes back in binary: the
// controller holds the bitmap that was sent and returns it.
TEST_F(VelmarisHttpsClientLocationsTest, ABitmapUploadedInBinaryComesBackFromTheDownload) {
    lp::BitmapMap sent = lp::BitmapMap::createMap();
    // The grid has 64 by 48, that is 3072, cells. Since i * 7 is cast to a byte, it wraps modulo
    // 256; for example, i = 37 gives 259, stored as 3. This gives a varied pattern across a map
    // much larger than the 2 by 2 sample.
    std::vector<std::uint8_t> cells(64 * 48);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i] = static_cast<std::uint8_t>(i * 7);
    }
    sent.setMapData(-3.5f, 2.25f, 64, 48, 0.05f, cells, 0);

    const HttpsOutcome<bool> stored = call<bool>([&](auto done) {
        client_->asyncSetMap(sent, lp::MapTypeBitmap8Bit, lp::MapKindSweepMap, false, done);
    });
    // ASSERT stops the test here, because a failed upload would make the download checks below
    // meaningless.
    ASSERT_FALSE(stored.code) << stored.code.message();
    EXPECT_TRUE(stored.value);

    const HttpsOutcome<lp::Map> read = call<lp::Map>([&](auto done) {
        client_->asyncGetMap(lp::MapTypeBitmap8Bit, lp::RectangleF(), lp::MapKindSweepMap, done);
    });
    ASSERT_FALSE(read.code) << read.code.message();
    ASSERT_TRUE(read.value);
    EXPECT_EQ(lp::MapTypeBitmap8Bit, read.value.getMapType());
    // Exact float comparison holds because the values travel in binary and come back with the same
    // bits, with no decimal text in between.
    EXPECT_EQ(Eigen::Vector2f(-3.5f, 2.25f), read.value.getMapPosition());
    EXPECT_EQ(Eigen::Vector2i(64, 48), read.value.getMapDimension());
    // Only the x component of the resolution is compared, because the upload gives a single
    // resolution value.
    EXPECT_EQ(0.05f, read.value.getMapResolution().x());
    EXPECT_EQ(cells, read.value.getMapData());
}

// What the replies of this area become, by result type and status.
TEST_F(VelmarisHttpsClientLocationsTest, RepliesBecomeValuesOrCodesByResultType) {
    using velmaris::make_error_code;
    // The six values are the position x, y, z and then the three rotation values, which is the
    // order the expected Pose below is built from.
    sim_.state().setPose({1.5, -2.0, 0.25, 0.75, 0.125, -0.5});
    const HttpsOutcome<core::Pose> pose =
        call<core::Pose>([&](auto done) { client_->asyncGetPose(done); });
    EXPECT_FALSE(pose.code);
    EXPECT_EQ(core::Pose(core::Location(1.5, -2.0, 0.25), core::Rotation(0.75, 0.125, -0.5)),
              pose.value);

    // A home pose the controller does not hold reads as none; one it holds as that pose.
    const auto homePose = [&] {
        return call<boost::optional<core::Pose>>(
            [&](auto done) { client_->asyncGetHomePose(done); });
    };
    // Before any home pose is set, the reply reads as an empty optional with no error.
    EXPECT_FALSE(homePose().value);
    sim_.state().setHomePose(vexa::test::sim::SimPose{1.0, 2.0, 0.0, 0.5, 0.0, 0.0});
    EXPECT_EQ(boost::optional<core::Pose>(
                  core::Pose(core::Location(1.0, 2.0, 0.0), core::Rotation(0.5, 0.0, 0.0))),
              homePose().value);

    // 404: a yes-or-no answer and a map report it; other values read as their default.
    rest_.setBehaviour("POST /api/core/locationprovider/pose", Behaviour::httpStatus(404));
    // With a 404, a yes-or-no operation reports http_not_found as its code instead of answering
    // false.
    EXPECT_EQ(make_error_code(velmaris::http_not_found),
              call<bool>([&](auto done) { client_->asyncSetPose(core::Pose(), done); }).code);
    rest_.setBehaviour("GET /api/core/locationprovider/map", Behaviour::httpStatus(404));
    EXPECT_EQ(make_error_code(velmaris::http_not_found),
              call<lp::Map>([&](auto done) {
                  client_->asyncGetMap(lp::MapTypeBitmap8Bit, lp::RectangleF(),
                                       lp::MapKindExplorerMap, done);
              }).code);
    rest_.setBehaviour("GET /api/core/locationprovider/homepose", Behaviour::httpStatus(404));
    // For the home pose, a 404 is not an error: it reads as no pose held, with an empty code and
    // an empty optional.
    const HttpsOutcome<boost::optional<core::Pose>> missing = homePose();
    EXPECT_FALSE(missing.code);
    EXPECT_FALSE(missing.value);

    // A truth value from a number or a boolean; an area from its corner form.
    rest_.setBehaviour("GET /api/core/locationprovider/maplocalization",
                       Behaviour::result(Json::Value(2)).times(1));
    // times(1) limits the behaviour to one answer, so the next behaviour for the same resource can
    // take over. A non-zero number such as 2 reads as true.
    EXPECT_TRUE(call<bool>([&](auto done) { client_->asyncGetMapLocalization(done); }).value);
    rest_.setBehaviour("GET /api/core/locationprovider/maplocalization",
                       Behaviour::result(Json::Value(false)).times(1));
    EXPECT_FALSE(call<bool>([&](auto done) { client_->asyncGetMapLocalization(done); }).value);
    Json::Value corners;
    corners["min_x"] = 1.0;
    corners["min_y"] = 2.0;
    corners["max_x"] = 4.0;
    corners["max_y"] = 6.0;
    rest_.setBehaviour("GET /api/core/locationprovider/knownarea", Behaviour::result(corners));
    // The corners (1, 2) to (4, 6) become x 1, y 2, width 3 and height 4. Both sides are compared
    // by their serialized form.
    EXPECT_EQ(form(lp::RectangleF(1.0f, 2.0f, 3.0f, 4.0f)),
              form(call<lp::RectangleF>([&](auto done) {
                       client_->asyncGetKnownArea(lp::MapTypeBitmap8Bit, lp::MapKindExplorerMap,
                                                  done);
                   }).value));

    // A 2xx body that is no document is a malformed reply.
    rest_.setBehaviour("GET /api/core/locationprovider/localizationquality",
                       Behaviour::raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"));
    // A 200 reply whose body "hello" is not JSON yields parse_invalid, and the value stays at its
    // default, 0.
    const HttpsOutcome<int> quality =
        call<int>([&](auto done) { client_->asyncGetLocalizationQuality(done); });
    EXPECT_EQ(make_error_code(velmaris::parse_invalid), quality.code);
    EXPECT_EQ(0, quality.value);
}

}  // namespace
}  // namespace vexa::robot_platforms::test
