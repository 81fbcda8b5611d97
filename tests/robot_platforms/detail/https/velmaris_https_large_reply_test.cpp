// Replies too large for one quick read, against the simulated controller's streamed replies: a
// map package that takes seconds to arrive arrives whole, and the cube configuration upload,
// which needs only the status, keeps a few KiB of a reply of any size. Time and memory are
// printed; memory is bounded in the plain build.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "core/pose.h"
#include "features/location_provider/map.h"
#include "support/address_space_limit.h"
#include "support/log_capture.h"
#include "support/peak_memory.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/https_sim_client.h"
#include "support/temp_dir.h"
#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_connection.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_service_put.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"
#include "vexa/robot_platforms/https_handle/detail/response_handler.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::test {
namespace {

using features::location_provider::Map;
using vexa::test::sim::RestStreamedReply;
typedef std::chrono::steady_clock Clock;

constexpr std::size_t kMegabyte = 1000 * 1000;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What one map download gave: the completion's code and map, the time until the completion and
// the peak memory the download added.
struct MapDownload {
    boost::system::error_code code;
    Map map;
    double seconds = 0.0;
    std::size_t addedBytes = 0;
};

class VelmarisHttpsLargeReplyTest : public HttpsSimTest {
protected:
    // Downloads the map the controller answers with `reply` through the REST client.
    MapDownload download(const RestStreamedReply& reply) {
        rest_.setStreamedReply(kMapRoute, reply);
        return fetchMap();
    }

    // Downloads the map the controller answers with the streamed reply set for the route.
    MapDownload fetchMap() {
        MapDownload result;
        const std::size_t before = vexa::test::resident_memory_bytes();
        vexa::test::reset_peak_memory();
        const Clock::time_point start = Clock::now();
        const HttpsOutcome<Map> outcome = call<Map>([this](auto done) {
            client_->asyncGetMap(features::location_provider::MapTypeBitmap8Bit,
                                 detail::VelmarisHttpsClient::RectangleF(),
                                 features::location_provider::MapKindExplorerMap, done);
        });
        result.seconds = seconds_since(start);
        result.addedBytes = vexa::test::peak_memory_bytes() - before;
        result.code = outcome.code;
        result.map = outcome.value;
        return result;
    }

    // Downloads a map of `width` x `height` cells, each 0x7f, and checks it whole; the time it
    // took and the peak memory it added are printed, and the memory bounded in the plain build:
    // the map's size once (the body it is decoded from) and a few MB of buffers.
    void downloadWhole(std::uint32_t width, std::uint32_t height, std::size_t pieceBytes) {
        RestStreamedReply reply =
            vexa::test::sim::streamed_bitmap_package(0, width, height, '\x7f');
        reply.pieceBytes = pieceBytes;
        const MapDownload got = download(reply);
        const std::size_t cells = std::size_t(width) * height;
        std::printf("map package of %zu cells: %.2f s, peak memory +%.1f MB\n", cells, got.seconds,
                    static_cast<double>(got.addedBytes) / kMegabyte);
        expectWhole(got, width, height);
        if (!vexa::test::kSanitizedBuild) {
            EXPECT_LT(got.addedBytes, cells + cells / 2 + 16 * kMegabyte);
        }
    }

    // The download gave the map of `width` x `height` cells, each 0x7f.
    static void expectWhole(const MapDownload& got, std::uint32_t width, std::uint32_t height) {
        ASSERT_EQ(got.code.value(), 0) << got.code.message();
        ASSERT_TRUE(got.map);
        EXPECT_EQ(got.map.getMapDimension().x(), static_cast<int>(width));
        EXPECT_EQ(got.map.getMapDimension().y(), static_cast<int>(height));
        const std::vector<std::uint8_t>& data = got.map.getMapData();
        ASSERT_EQ(data.size(), std::size_t(width) * height);
        EXPECT_TRUE(
            std::all_of(data.begin(), data.end(), [](std::uint8_t c) { return c == 0x7f; }));
    }

    static constexpr const char* kMapRoute = "GET /api/core/locationprovider/map";
};

// Far above what half a second carries (48 MB; the old limit let about 30 MB through), yet
// arriving within the awaited call. The 200 MB package is measured by the benchmark
// (build/bench/https_client_bench 0.5 3 m): seconds in the plain build, too long for the suite on
// a loaded machine or under a sanitizer.
TEST_F(VelmarisHttpsLargeReplyTest, AMapPackageFarAboveHalfASecondsWorthArrivesWhole) {
    downloadWhole(1000, 48 * 1000, std::size_t(256) * 1024);
}

TEST_F(VelmarisHttpsLargeReplyTest, MapPackagesOfEverySizeArriveWhole) {
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        std::size_t pieceBytes;
    } rows[] = {
        {0, 0, 1024},           // the header alone
        {1, 1, 1024},           // one cell
        {1000, 1000, 4093},     // in pieces that split the header and every buffer
        {1000, 1000, 1 << 20},  // in pieces larger than a receive buffer
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        downloadWhole(row.width, row.height, row.pieceBytes);
    }
}

// A reply that breaks off, lies about its length or exceeds the bound fails with its code, fast,
// at the cost of the bytes that arrived at most; the client goes on.
TEST_F(VelmarisHttpsLargeReplyTest, BrokenMapDownloadsFailCleanlyAndCheaply) {
    const int kConnectionFail = velmaris::connection_fail;
    const int kParseInvalid = velmaris::parse_invalid;
    const RestStreamedReply whole = vexa::test::sim::streamed_bitmap_package(0, 1000, 4000, 'x');
    const auto variant = [&whole](auto change) {
        RestStreamedReply reply = whole;
        change(reply);
        return reply;
    };
    const struct {
        const char* name;
        RestStreamedReply reply;
        int code;
    } rows[] = {
        {"cut short", variant([](RestStreamedReply& r) {
             r.stallAfter = r.bodyBytes / 2;
             r.closeAtStall = true;
         }),
         kConnectionFail},
        {"declares more than it sends",
         variant([](RestStreamedReply& r) { r.declaredBytes = r.bodyBytes * 2; }), kConnectionFail},
        // The rest would follow on the connection as the next reply: the peer hangs up instead.
        {"declares fewer bytes than the package holds", variant([](RestStreamedReply& r) {
             r.declaredBytes = r.bodyBytes / 2;
             r.stallAfter = r.bodyBytes / 2;
             r.closeAtStall = true;
         }),
         kParseInvalid},
        {"declares a terabyte", variant([](RestStreamedReply& r) {
             r.declaredBytes = std::uint64_t(1) << 40;
             r.stallAfter = r.bodyBytes / 2;
         }),
         kConnectionFail},
        {"over the body limit", variant([](RestStreamedReply& r) {
             r.bodyBytes = https_handle::detail::kMaxReplyBodyBytes + 1;
         }),
         kConnectionFail},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MapDownload got = download(row.reply);
        std::printf("%s: code %d after %.2f s, peak memory +%.1f MB\n", row.name, got.code.value(),
                    got.seconds, static_cast<double>(got.addedBytes) / kMegabyte);
        EXPECT_EQ(got.code.value(), row.code);
        EXPECT_FALSE(got.map);
        if (!vexa::test::kSanitizedBuild) {
            // At most the 4 MB package that was on its way, never what the peer declared.
            EXPECT_LT(got.addedBytes, 16 * kMegabyte);
            EXPECT_LT(got.seconds, 5.0);
        }
        downloadWhole(10, 10, 1024);
    }
}

// A reply that declares fewer bytes than it sends leaves the rest on its connection, where the
// next request would take it for its own reply. Every other reply of the route lies so: each
// honest one, right after a lying one, arrives whole.
TEST_F(VelmarisHttpsLargeReplyTest,
       HonestMapDownloadsAfterOnesThatUnderstateTheirLengthArriveWhole) {
    constexpr int kRounds = 5;
    for (const std::uint32_t height : {1000u, 16 * 1000u}) {  // 1 MB and 16 MB
        SCOPED_TRACE(std::to_string(height / 1000) + " MB");
        RestStreamedReply reply = vexa::test::sim::streamed_bitmap_package(0, 1000, height, '\x7f');
        reply.declaredBytes = reply.bodyBytes / 2;
        reply.declaredEvery = 2;
        rest_.setStreamedReply(kMapRoute, reply);
        int failed = 0;
        for (int round = 0; round < kRounds; ++round) {
            const MapDownload lying = fetchMap();  // half a package, which tells nothing here
            EXPECT_FALSE(lying.map);
            const MapDownload honest = fetchMap();
            if (honest.code) {
                ++failed;
                std::printf("honest download %d: code %d (%s)\n", round, honest.code.value(),
                            honest.code.message().c_str());
            } else {
                expectWhole(honest, 1000, height);
            }
        }
        std::printf("%u MB: %d of %d honest downloads after a lying one failed\n", height / 1000,
                    failed, kRounds);
        EXPECT_EQ(failed, 0);
    }
}

// The rest of a lying reply may come only once the reply looked complete and its connection
// already carries the next request, which then gets no reply of its own: a GET is sent once more
// on a new connection, anything else fails and is not sent again.
TEST_F(VelmarisHttpsLargeReplyTest, ARequestThatMeetsTheRestOfALyingReplyIsRepeatedOnlyIfAGet) {
    RestStreamedReply reply = vexa::test::sim::streamed_bitmap_package(0, 1000, 1000, '\x7f');
    reply.pieceBytes = std::size_t(64) * 1024;
    reply.declaredBytes = reply.pieceBytes;
    // The rest comes once the next request was written, however slow the machine.
    reply.restAfterNextRequest = true;
    rest_.setStreamedReply(kMapRoute, reply);
    sim_.state().setPose({2.0, 1.0});

    EXPECT_EQ(fetchMap().code.value(), velmaris::parse_invalid);
    const HttpsOutcome<core::Pose> pose =
        call<core::Pose>([this](auto done) { client_->asyncGetPose(done); });
    EXPECT_EQ(pose.code.value(), 0) << pose.code.message();
    EXPECT_EQ(pose.value.x(), 2.0);

    EXPECT_EQ(fetchMap().code.value(), velmaris::parse_invalid);
    const std::size_t lyingConnection = lastRequest().connection;
    const HttpsOutcome<bool> set =
        call<bool>([this](auto done) { client_->asyncSetPose(core::Pose(), done); });
    EXPECT_EQ(set.code.value(), velmaris::connection_fail);
    for (const vexa::test::sim::RestRequest& request : rest_.requests()) {
        if (request.method == "POST") {
            EXPECT_EQ(request.connection, lyingConnection) << "sent again: " << request.target;
        }
    }
}

// A length the process cannot reserve (200 MB declared, 100 MB of address space to spare) fails
// that download with the allocation's error, and the client goes on. In a process of its own,
// with its address space bounded.
TEST_F(VelmarisHttpsLargeReplyTest, ADeclaredLengthThatCannotBeReservedFailsOnlyItsDownload) {
    if (vexa::test::kSanitizedBuild) {
        // The sanitizers' allocators end the process where an allocation fails, and reserve
        // more address space than any bound of it leaves.
        GTEST_SKIP() << "a sanitizer's allocator never reports a failed allocation as "
                        "std::bad_alloc";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Ends the child at once: its simulator and client threads still run.
            const auto finish = [this](int status) {
                client_->close();
                std::_Exit(status);
            };
            vexa::test::LogCapture log({"vexa.system.util.HttpsClient"});
            if (!vexa::test::bound_address_space(100 * kMegabyte)) {
                std::fprintf(stderr, "the address space could not be bounded\n");
                finish(2);
            }
            RestStreamedReply reply =
                vexa::test::sim::streamed_bitmap_package(0, 1000, 1000, '\x7f');
            reply.declaredBytes = 200 * kMegabyte;
            const MapDownload failed = download(reply);
            if (failed.code.value() != velmaris::connection_fail) {
                std::fprintf(stderr, "200 MB declared: code %d\n", failed.code.value());
                finish(3);
            }
            const std::vector<std::string> logged = log.messages();
            if (std::none_of(logged.begin(), logged.end(), [](const std::string& line) {
                    return line.find("Out of memory") != std::string::npos;
                })) {
                std::fprintf(stderr, "no allocation failure logged\n");
                finish(4);
            }
            const MapDownload next =
                download(vexa::test::sim::streamed_bitmap_package(0, 10, 10, '\x7f'));
            if (next.code.value() != 0 || !next.map) {
                std::fprintf(stderr, "the next download: code %d\n", next.code.value());
                finish(5);
            }
            finish(0);
        },
        testing::ExitedWithCode(0), "");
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
