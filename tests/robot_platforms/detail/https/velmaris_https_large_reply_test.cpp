// Replies too large for one quick read, against the simulated controller's streamed replies: a
// map package that takes seconds to arrive arrives whole, and the cube configuration upload,
// which needs only the status, keeps a few KiB of a reply of any size. Time and memory are
// printed; memory is bounded in the plain build.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "features/location_provider/map.h"
#include "support/peak_memory.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/https_sim_client.h"
#include "support/temp_dir.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_connection.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_service_put.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

namespace vexa::robot_platforms::test {
namespace {

using features::location_provider::Map;
using vexa::test::sim::RestStreamedReply;
typedef std::chrono::steady_clock Clock;

constexpr std::size_t kMegabyte = 1000 * 1000;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class VelmarisHttpsLargeReplyTest : public HttpsSimTest {
protected:
    // Downloads a map of `megabytes` million cells through an awaited call of the REST client
    // and checks it whole; the time it took, and the peak memory it added, are printed.
    void downloadMap(std::uint32_t megabytes) {
        const std::uint32_t width = 1000;
        const std::uint32_t height = megabytes * 1000;
        rest_.setStreamedReply("GET /api/core/locationprovider/map",
                               vexa::test::sim::streamed_bitmap_package(0, width, height, '\x7f'));
        const std::size_t before = vexa::test::resident_memory_bytes();
        vexa::test::reset_peak_memory();
        const Clock::time_point start = Clock::now();
        const Map map = system::util::awaitFor<Map, detail::VelmarisErrorHandler>(
            30000,
            boost::bind(&detail::VelmarisHttpsClient::asyncGetMap, client_,
                        features::location_provider::MapTypeBitmap8Bit,
                        detail::VelmarisHttpsClient::RectangleF(),
                        features::location_provider::MapKindExplorerMap, boost::placeholders::_1));
        const double elapsed = seconds_since(start);
        const std::size_t added = vexa::test::peak_memory_bytes() - before;
        std::printf("map package of %u MB: %.2f s, peak memory +%.0f MB\n", megabytes, elapsed,
                    static_cast<double>(added) / kMegabyte);
        ASSERT_TRUE(map);
        EXPECT_EQ(map.getMapDimension().x(), static_cast<int>(width));
        EXPECT_EQ(map.getMapDimension().y(), static_cast<int>(height));
        ASSERT_EQ(map.getMapData().size(), std::size_t(width) * height);
        EXPECT_EQ(map.getMapData().front(), 0x7f);
        EXPECT_EQ(map.getMapData().back(), 0x7f);
        if (!vexa::test::kSanitizedBuild) {
            // The body, its copy for decoding, the map, and the growth of the body's buffer.
            EXPECT_LT(added, std::size_t(megabytes) * kMegabyte * 5);
        }
    }
};

// Far above what half a second carries (48 MB; the old limit let about 30 MB through), yet
// arriving within the awaited call. The 200 MB package is measured by the benchmark
// (build/bench/https_client_bench 0.5 1 m): seconds in the plain build, too long for the suite on
// a loaded machine or under a sanitizer.
TEST_F(VelmarisHttpsLargeReplyTest, AMapPackageFarAboveHalfASecondsWorthArrivesWhole) {
    downloadMap(48);
}

TEST_F(VelmarisHttpsLargeReplyTest, TheCubeUploadKeepsAFewKilobytesOfAGigabyteReply) {
    RestStreamedReply reply;
    reply.status = 200;
    reply.bodyBytes = std::uint64_t(1) << 30;
    reply.fill = 'x';
    rest_.setStreamedReply("PUT /service/system/cube/config", reply);

    // The connection as the upload uses it: the status, and no more of the body than asked.
    const auto upload = boost::make_shared<detail::VelmarisHttpsConnection>();
    upload->asyncConnect("http://127.0.0.1", rest_.cubePort());
    const auto request =
        boost::make_shared<detail::VelmarisHttpsRequest>("PUT", "/service/system/cube/config");
    request->setBody(std::vector<unsigned char>{'{', '}', '\n'});
    vexa::test::reset_peak_memory();
    std::size_t before = vexa::test::resident_memory_bytes();
    Clock::time_point start = Clock::now();
    const boost::shared_ptr<detail::VelmarisHttpsResponse> response =
        upload->syncRequest(request, 30000, false, false, 4096);
    std::printf("1 GiB reply, 4 KiB kept: %.3f s, peak memory +%.1f MB\n", seconds_since(start),
                static_cast<double>(vexa::test::peak_memory_bytes() - before) / kMegabyte);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->getStatus(), "HTTP/1.1 200 OK");
    EXPECT_EQ(response->getBody(), std::vector<unsigned char>(4096, 'x'));

    // The upload itself: true at once, at no cost to speak of.
    vexa::test::TempDir folder("vexa_cube_large_reply");
    const std::string path = folder.path("cube.json");
    vexa::test::write_file(path, "{\"base_user_cfg\": 1, \"velmaris_customized_cfg\": 2}");
    const auto client = boost::make_shared<vexa::test::FakeAsyncClient>();
    client->setHost("127.0.0.1");
    const auto resource =
        boost::make_shared<detail::VelmarisSystemResourceImpl>(client, &detail::send_service_put);
    resource->setCubeConfigPort(rest_.cubePort());
    vexa::test::reset_peak_memory();
    before = vexa::test::resident_memory_bytes();
    start = Clock::now();
    EXPECT_TRUE(resource->setCubeConfig(path));
    const double elapsed = seconds_since(start);
    const std::size_t added = vexa::test::peak_memory_bytes() - before;
    std::printf("cube upload against a 1 GiB reply: %.3f s, peak memory +%.1f MB\n", elapsed,
                static_cast<double>(added) / kMegabyte);
    EXPECT_EQ(rest_.cubeUploads().size(), 2u);
    if (!vexa::test::kSanitizedBuild) {
        EXPECT_LT(elapsed, 5.0);
        EXPECT_LT(added, 32 * kMegabyte);
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::test
