// The REST platform end to end: each feature area driven through VelmarisAgentPlatform against
// the simulated controller's REST front over loopback HTTPS, the refusals that never reach it,
// and connecting, which sends nothing and verifies the controller by default.
#include "vexa/robot_platforms/velmaris_agent_platform.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "actions/move_action.h"
#include "core/line.h"
#include "core/location.h"
#include "core/point.h"
#include "core/pose.h"
#include "features/artifact_provider/rectangle_area.h"
#include "features/impact_sensor/impact_sensor_info.h"
#include "features/impact_sensor/impact_sensor_info_json.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/location_provider.h"
#include "features/location_provider/map.h"
#include "features/location_provider/map_caster.h"
#include "features/system_resource/system_resource.h"
#include "sim/behaviour.h"
#include "support/robot_platforms/https_sim_client.h"
#include "support/temp_dir.h"
#include "vexa/robot_platforms/detail/actions/velmaris_action_factory.h"
#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/objects/move_action_info.h"
#include "vexa/robot_platforms/detail/objects/scheduled_task.h"
#include "vexa/robot_platforms/detail/platform/velmaris_agent_platform_impl.h"
#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::test {
namespace {

namespace ap = features::artifact_provider;
namespace lp = features::location_provider;
using vexa::test::sim::Behaviour;

class VelmarisAgentPlatformSimTest : public HttpsSimTest {
protected:
    // A platform whose client trusts this run's authority, connected as connect() does it.
    VelmarisAgentPlatform connectTrusting(const std::string& host = "127.0.0.1") {
        const auto impl = boost::make_shared<detail::VelmarisAgentPlatformImpl>(
            boost::make_shared<detail::VelmarisHttpsClient>(https_test_certificates().caFile));
        impl->connect(host, rest_.port());
        return VelmarisAgentPlatform(impl);
    }

    // How many requests of "<method> <target>" the controller received.
    std::size_t requestsTo(const std::string& method, const std::string& target) const {
        std::size_t count = 0;
        for (const auto& request : rest_.requests()) {
            count += request.method == method && request.target == target ? 1 : 0;
        }
        return count;
    }
};

TEST_F(VelmarisAgentPlatformSimTest, PoseAndLocationTravelBothWays) {
    sim_.state().setPose({1.5, -2.0, 0.0, 0.25, 0.0, 0.0});
    const VelmarisAgentPlatform platform = connectTrusting();
    const core::Pose read = platform.getPose();
    EXPECT_DOUBLE_EQ(read.x(), 1.5);
    EXPECT_DOUBLE_EQ(read.y(), -2.0);
    EXPECT_DOUBLE_EQ(read.yaw(), 0.25);

    EXPECT_TRUE(platform.setPose(core::Pose(core::Location(4.0, 5.0, 0.0))));
    EXPECT_DOUBLE_EQ(sim_.state().pose().y, 5.0);
    EXPECT_DOUBLE_EQ(platform.getLocation().x(), 4.0);
    platform.disconnect();
}

// A bitmap goes up in the package's binary form and comes back down in it, cell for cell.
TEST_F(VelmarisAgentPlatformSimTest, MapsUploadAndDownloadInBinaryForm) {
    const VelmarisAgentPlatform platform = connectTrusting();
    const std::vector<std::uint8_t> cells = {0, 7, 255, 128, 1, 2};
    lp::BitmapMap sent = lp::BitmapMap::createMap();
    sent.setMapData(-1.0f, 2.0f, 3, 2, 0.05f, cells, 0);
    EXPECT_TRUE(platform.setMap(sent, lp::MapTypeBitmap8Bit, lp::MapKindSweepMap, false));
    ASSERT_TRUE(sim_.state().bitmap(lp::MapKindSweepMap));
    EXPECT_EQ(sim_.state().bitmap(lp::MapKindSweepMap)->cells, cells);

    const lp::Map read = platform.getMap(lp::MapTypeBitmap8Bit, lp::RectangleF(-1.0f, 2.0f, 1, 1),
                                         lp::MapKindSweepMap);
    const lp::BitmapMap bitmap = lp::detail::map_caster<lp::BitmapMap>::cast(read);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap.getMapDimension().x(), 3);
    EXPECT_EQ(bitmap.getMapDimension().y(), 2);
    EXPECT_FLOAT_EQ(bitmap.getMapPosition().x(), -1.0f);
    EXPECT_EQ(bitmap.getMapData(), cells);
    platform.disconnect();
}

TEST_F(VelmarisAgentPlatformSimTest, WallsAndRectangleAreasAreKeptByTheController) {
    const VelmarisAgentPlatform platform = connectTrusting();
    EXPECT_TRUE(platform.addWall(core::Line(core::Point(0, 0), core::Point(2, 0), 7)));
    const std::vector<core::Line> walls = platform.getWalls();
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0].endP().x(), 2.0f);
    ASSERT_EQ(sim_.state().lines(0).size(), 1u);
    EXPECT_TRUE(platform.clearWalls());
    EXPECT_TRUE(sim_.state().lines(0).empty());

    const ap::ArtifactUsage forbidden = ap::ArtifactUsage(3);
    const ap::RectangleArea area(forbidden, core::Point(1.0f, 1.0f), core::Point(3.0f, 1.0f),
                                 0.25f);
    EXPECT_TRUE(platform.addRectangleArea(forbidden, area));
    const std::vector<ap::RectangleArea> areas = platform.getRectangleAreas(forbidden);
    ASSERT_EQ(areas.size(), 1u);
    ap::RectangleArea expected = area;
    expected.id = areas[0].id;  // the controller numbers the areas
    EXPECT_EQ(areas[0], expected);
    EXPECT_TRUE(platform.clearRectangleAreas(forbidden));
    EXPECT_TRUE(platform.getRectangleAreas(forbidden).empty());
    platform.disconnect();
}

// --- composite maps ---------------------------------------------------------------------------

boost::shared_ptr<objects::LineMapLayer> agent_line_layer(
    const std::string& usage, const std::vector<std::vector<double>>& ends) {
    const auto layer = boost::make_shared<objects::LineMapLayer>();
    layer->setType(objects::LineMapLayer::Type);
    layer->setUsage(usage);
    int name = 10;
    for (const std::vector<double>& end : ends) {
        const std::string id = std::to_string(name++);
        layer->lines()[id] = objects::Line{
            id, core::Location(end[0], end[1], 0), core::Location(end[2], end[3], 0), {}};
    }
    return layer;
}

// A composite map of an explore grid, two virtual walls and one track.
objects::CompositeMap agent_composite_map() {
    const auto grid = boost::make_shared<objects::GridMapLayer>();
    grid->setType(objects::GridMapLayer::Type);
    grid->setUsage("explore");
    grid->setOrigin(core::Location(0, 0, 0));
    grid->setDimension(Eigen::Vector2i(2, 2));
    grid->setResolution(Eigen::Vector2f(0.5f, 0.5f));
    grid->mapData() = {1, 2, 3, 4};
    return objects::CompositeMap(
        core::Metadata(), {grid, agent_line_layer("virtual_walls", {{0, 0, 1, 0}, {2, 3, 4, 5}}),
                           agent_line_layer("virtual_tracks", {{1, 1, 2, 2}})});
}

// Lines by their ends, in order, ids left out: the controller numbers the lines itself.
std::vector<std::vector<float>> agent_line_ends(const std::vector<core::Line>& lines) {
    std::vector<std::vector<float>> ends;
    for (const core::Line& line : lines) {
        ends.push_back({line.startP().x(), line.startP().y(), line.endP().x(), line.endP().y()});
    }
    std::sort(ends.begin(), ends.end());
    return ends;
}

const std::vector<std::vector<float>> kAgentMapWalls = {{0, 0, 1, 0}, {2, 3, 4, 5}};
const std::vector<std::vector<float>> kAgentMapTracks = {{1, 1, 2, 2}};
const std::vector<std::vector<float>> kAgentOldWalls = {{7, 7, 8, 8}};

// The REST interface adds lines one at a time: the walls and tracks the controller holds after
// the upload are the map's, in place of those it held before.
TEST_F(VelmarisAgentPlatformSimTest, ACompositeMapReplacesTheWallsAndTracks) {
    const VelmarisAgentPlatform platform = connectTrusting();
    ASSERT_TRUE(platform.addWall(core::Line(core::Point(7, 7), core::Point(8, 8), 1)));
    ASSERT_TRUE(platform.addLine(ap::ArtifactUsage(1),
                                 core::Line(core::Point(9, 9), core::Point(9, 8), 1)));

    EXPECT_TRUE(
        platform.setCompositeMap(agent_composite_map(), core::Pose(core::Location(1, 1, 0))));

    EXPECT_EQ(agent_line_ends(platform.getWalls()), kAgentMapWalls);
    EXPECT_EQ(agent_line_ends(platform.getLines(ap::ArtifactUsage(1))), kAgentMapTracks);
    EXPECT_DOUBLE_EQ(sim_.state().pose().x, 1.0);
    platform.disconnect();
}

// A line layer the controller does not take makes the upload report false; what it refused to
// clear it keeps.
TEST_F(VelmarisAgentPlatformSimTest, ALineLayerNotTakenFailsTheUpload) {
    const struct {
        const char* name;
        const char* route;
        Behaviour behaviour;
        std::vector<std::vector<float>> walls;  // the controller's afterwards
    } rows[] = {
        {"walls not cleared", "DELETE /api/core/artifactprovider/walls", Behaviour::result(false),
         kAgentOldWalls},
        {"walls not cleared, failing", "DELETE /api/core/artifactprovider/walls",
         Behaviour::httpStatus(500), kAgentOldWalls},
        {"a wall refused",
         "POST /api/core/artifact/v1/lines/walls",
         Behaviour::result(false).times(1),
         {}},
        {"a track failed", "POST /api/core/artifact/v1/lines/tracks", Behaviour::httpStatus(500),
         kAgentMapWalls},
    };
    const VelmarisAgentPlatform platform = connectTrusting();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        rest_.clearBehaviours();
        ASSERT_TRUE(platform.clearWalls());
        ASSERT_TRUE(platform.addWall(core::Line(core::Point(7, 7), core::Point(8, 8), 1)));
        rest_.setBehaviour(row.route, row.behaviour);

        EXPECT_FALSE(
            platform.setCompositeMap(agent_composite_map(), core::Pose(core::Location(1, 1, 0))));

        rest_.clearBehaviours();
        EXPECT_EQ(agent_line_ends(platform.getWalls()), row.walls);
    }
    platform.disconnect();
}

// --- the cube configuration upload --------------------------------------------------------------

// connect() takes the host with or without "https://"; the cube configuration goes to the host
// itself over plain HTTP either way (the listener stands in for the controller's port 80).
TEST_F(VelmarisAgentPlatformSimTest, TheCubeUploadGoesToTheHostOfEitherHostForm) {
    vexa::test::TempDir folder("vexa_agent_cube");
    const std::string path = folder.path("cube.json");
    vexa::test::write_file(path, "{\"base_user_cfg\": 1, \"velmaris_customized_cfg\": 2}");
    std::size_t uploads = 0;
    for (const char* host : {"127.0.0.1", "https://127.0.0.1"}) {
        SCOPED_TRACE(host);
        const VelmarisAgentPlatform platform = connectTrusting(host);
        EXPECT_NO_THROW(platform.getPose());  // the REST requests reach the controller
        const auto resource = boost::dynamic_pointer_cast<detail::VelmarisSystemResourceImpl>(
            platform.getSystemResource().getImpl());
        ASSERT_TRUE(resource);
        resource->setCubeConfigPort(rest_.cubePort());

        EXPECT_TRUE(platform.getSystemResource().setCubeConfig(path));
        ASSERT_EQ(rest_.cubeUploads().size(), ++uploads);
        EXPECT_EQ(rest_.cubeUploads().back().body, "{\"base\":{\"user\":1},\"velmarisd\":2}\n");
        platform.disconnect();
    }
}

// Battery, charging, DC input and board temperature are four requests to four resources; the
// clock offset stays 0 since the clock query is refused over REST.
TEST_F(VelmarisAgentPlatformSimTest, SystemReadingsAreSeparateRequests) {
    rest_.setBehaviour("GET /api/core/systemresource/charging", Behaviour::result(true));
    rest_.setBehaviour("GET /api/core/systemresource/boardtemperature",
                       Behaviour::result(Json::Value(43)));
    const VelmarisAgentPlatform platform = connectTrusting();
    EXPECT_EQ(platform.getBatteryPercentage(), 87);
    EXPECT_TRUE(platform.getBatteryIsCharging());
    EXPECT_FALSE(platform.getDCIsConnected());
    EXPECT_EQ(platform.getBoardTemperature(), 43);
    const char* const resources[] = {"batterypercentage", "charging", "dc", "boardtemperature"};
    for (const char* resource : resources) {
        EXPECT_EQ(requestsTo("GET", std::string("/api/core/systemresource/") + resource), 1u)
            << resource;
    }
    EXPECT_EQ(rest_.requests().size(), 4u);
    EXPECT_EQ(platform.getSystemResource().convertTimestampToHostInNs(1000), 1000u);
    platform.disconnect();
}

TEST_F(VelmarisAgentPlatformSimTest, ImpactSensorsAreListedAndRead) {
    features::impact_sensor::ImpactSensorInfo bumper;
    bumper.id() = 3;
    bumper.refreshFreq() = 20;
    Json::Value listed(Json::arrayValue);
    listed.append(system::serialization::json::Serializer<
                  features::impact_sensor::ImpactSensorInfo>::serialize(bumper));
    rest_.setBehaviour("GET /api/core/impactsensor/sensors", Behaviour::result(listed));
    const VelmarisAgentPlatform platform = connectTrusting();
    std::vector<features::impact_sensor::ImpactSensorInfo> sensors;
    ASSERT_TRUE(platform.getSensors(sensors));
    ASSERT_EQ(sensors.size(), 1u);
    EXPECT_EQ(sensors[0], bumper);

    features::impact_sensor::ImpactSensorValue value;
    value.value() = 9.0f;
    EXPECT_TRUE(platform.getSensorValue(3, value));
    EXPECT_EQ(value.value(), 0.0f);
    std::vector<features::impact_sensor::ImpactSensorValue> values;
    EXPECT_TRUE(platform.getSensorValues({3, 4}, values));
    EXPECT_EQ(values.size(), 2u);
    platform.disconnect();
}

// Added, read, listed, updated (the controller's version comes back) and deleted; a task that is
// gone reads as the empty task, as every missing resource of the REST replies does.
TEST_F(VelmarisAgentPlatformSimTest, ScheduledTasksRoundTrip) {
    const VelmarisAgentPlatform platform = connectTrusting();
    detail::objects::ScheduledTask task{};
    task.id = 5;
    task.startYear = 2026;
    task.startMonth = 12;
    task.startDay = 24;
    task.startHour = 6;
    task.startMinute = 30;
    task.maxWorkMinute = 45;
    task.enabled = true;
    task.repeat = 2;
    task.task = "sweep hall";
    EXPECT_TRUE(platform.addScheduledTask(task));
    EXPECT_FALSE(platform.addScheduledTask(task));  // the id is taken
    ASSERT_EQ(sim_.state().scheduledTasks().size(), 1u);

    const detail::objects::ScheduledTask read = platform.getScheduledTask(5);
    EXPECT_EQ(read.task, "sweep hall");
    EXPECT_EQ(read.startDay, 24);
    EXPECT_EQ(read.startMinute, 30);
    EXPECT_TRUE(read.enabled);
    ASSERT_EQ(platform.getScheduledTasks().size(), 1u);

    Json::Value stored(Json::objectValue);
    stored["id"] = 5;
    stored["task"] = "sweep hall twice";
    stored["startDate"] = "2027-01-02T03:04:00Z";
    rest_.setBehaviour("PUT /api/core/api/device/0000/scheduled-tasks/5",
                       Behaviour::result(stored));
    task.maxWorkMinute = 90;
    const detail::objects::ScheduledTask updated = platform.updateScheduledTask(task);
    EXPECT_EQ(updated.task, "sweep hall twice");
    EXPECT_EQ(updated.startYear, 2027);

    EXPECT_TRUE(platform.deleteScheduledTask(5));
    EXPECT_FALSE(platform.deleteScheduledTask(5));
    const detail::objects::ScheduledTask gone = platform.getScheduledTask(5);
    EXPECT_EQ(gone.id, 0);
    EXPECT_EQ(gone.task, "");
    EXPECT_TRUE(platform.getScheduledTasks().empty());
    platform.disconnect();
}

// What the REST interface does not offer is refused on the calling thread, with an empty message,
// before anything is sent.
TEST_F(VelmarisAgentPlatformSimTest, RefusalsThrowAtOnceAndSendNothing) {
    const VelmarisAgentPlatform platform = connectTrusting();
    const std::vector<core::Line> lines = {core::Line(core::Point(0, 0), core::Point(1, 0), 1)};
    const struct {
        const char* name;
        std::function<void()> call;
        const char* exception;
    } rows[] = {
        {"addWalls", [&] { platform.addWalls(lines); }, "UnsupportedCommandException"},
        {"addLines", [&] { platform.addLines(ap::ArtifactUsage(1), lines); },
         "UnsupportedCommandException"},
        {"removeRectangleAreaByIds",
         [&] {
             platform.removeRectangleAreaByIds(ap::ArtifactUsage(3), {1, 2});
         },
         "UnsupportedCommandException"},
        {"startHeartBeat", [&] { platform.startHeartBeat(5); }, "UnauthorizedRequestException"},
        {"refreshHeartBeat", [&] { platform.refreshHeartBeat(1); }, "UnauthorizedRequestException"},
        {"stopHeartBeat", [&] { platform.stopHeartBeat(1); }, "UnauthorizedRequestException"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.call();
            ADD_FAILURE() << "no exception";
        } catch (const system::detail::ExceptionBase& e) {
            EXPECT_EQ(e.getClassName(), row.exception);
            EXPECT_EQ(e.getMessage(), "");
        }
    }
    EXPECT_TRUE(rest_.requests().empty());
    platform.disconnect();
}

// connect() records where the controller is and sends nothing, whether or not one listens. Its
// client verifies the controller against the system's authorities by default, so this run's
// simulator, whose authority the system does not know, gets no request.
TEST_F(VelmarisAgentPlatformSimTest, ConnectSendsNothingAndVerifiesByDefault) {
    const VelmarisAgentPlatform nowhere = VelmarisAgentPlatform::connect("127.0.0.1", 1);
    EXPECT_EQ(nowhere.getSDKVersion(), "4.6.1-rc2");
    nowhere.disconnect();

    const VelmarisAgentPlatform platform =
        VelmarisAgentPlatform::connect("127.0.0.1", rest_.port());
    EXPECT_EQ(platform.getHttpsClient()->getHost(), "127.0.0.1");
    EXPECT_TRUE(rest_.requests().empty());
    EXPECT_THROW(platform.getPose(), ConnectionFailException);
    EXPECT_TRUE(rest_.requests().empty());
    platform.disconnect();
    platform.disconnect();  // a second disconnect returns at once
}

// A feature handle keeps the client alive and working after the last platform handle is gone.
TEST_F(VelmarisAgentPlatformSimTest, AFeatureHandleOutlivesThePlatform) {
    sim_.state().setPose({2.5, 0.0, 0.0, 0.0, 0.0, 0.0});
    features::LocationProvider location;
    {
        const VelmarisAgentPlatform platform = connectTrusting();
        location = platform.getLocationProvider();
    }
    EXPECT_DOUBLE_EQ(location.getPose().x(), 2.5);
}

class VelmarisAgentPlatformConcurrencyTest : public VelmarisAgentPlatformSimTest {};

// What a caller's getPose ended with: the class of the platform exception, or "" for an answer.
std::string agent_platform_pose_outcome(const VelmarisAgentPlatform& platform) {
    try {
        platform.getPose();
        return "";
    } catch (const system::detail::ExceptionBase& e) {
        return e.getClassName();
    }
}

// A caller waiting on another thread learns of the disconnect at once instead of waiting out its
// 30 s; requests made afterwards fail at once and never reach the controller.
TEST_F(VelmarisAgentPlatformConcurrencyTest, DisconnectEndsTheRequestInFlight) {
    rest_.setBehaviour("GET /api/core/slam/v1/localization/pose", Behaviour::silence());
    const VelmarisAgentPlatform platform = connectTrusting();
    std::future<std::string> outcome = std::async(
        std::launch::async, [platform] { return agent_platform_pose_outcome(platform); });
    ASSERT_TRUE(rest_.waitForRequests(1, kHttpsReplyWait));

    const auto started = std::chrono::steady_clock::now();
    platform.disconnect();
    ASSERT_EQ(outcome.wait_for(kHttpsReplyWait), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_NE(outcome.get(), "");

    const std::size_t sent = rest_.requests().size();
    const auto later = std::chrono::steady_clock::now();
    EXPECT_EQ(agent_platform_pose_outcome(platform), "ConnectionFailException");
    EXPECT_LT(std::chrono::steady_clock::now() - later, std::chrono::seconds(5));
    EXPECT_EQ(rest_.requests().size(), sent);
}

}  // namespace
}  // namespace vexa::robot_platforms::test
