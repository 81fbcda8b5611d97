// The cube configuration upload against the simulated controller's plain-HTTP listener: the body
// it makes of a file, the files it refuses, the hosts it will not put into a URL, and what the
// service's answer makes of the result.
#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "sim/certificates.h"
#include "sim/controller_sim.h"
#include "sim/rest_sim.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/temp_dir.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_service_put.h"
#include "vexa/robot_platforms/detail/platform/velmaris_agent_platform_impl.h"
#include "vexa/robot_platforms/detail/platform/velmaris_core_platform_impl.h"

namespace vexa::robot_platforms::detail {
namespace {

using vexa::test::FakeAsyncClient;
using vexa::test::TempDir;
using vexa::test::sim::Behaviour;

const char* const kCubeRoute = "PUT /service/system/cube/config";

class CubeConfigUploadTest : public testing::Test {
protected:
    void SetUp() override { rest_.start(vexa::test::sim::make_test_certificates(folder_.path())); }

    // A feature whose client names `host`, uploading to the simulated listener. A loopback host
    // ends the clock-offset thread at once, so the fake client sees no other request.
    boost::shared_ptr<VelmarisSystemResourceImpl> feature(const std::string& host = "127.0.0.1") {
        const auto client = boost::make_shared<FakeAsyncClient>();
        client->setHost(host);
        const auto resource =
            boost::make_shared<VelmarisSystemResourceImpl>(client, &send_service_put);
        resource->setCubeConfigPort(rest_.cubePort());
        return resource;
    }

    std::string file(const std::string& bytes) {
        const std::string path = folder_.path("cube_" + std::to_string(++files_) + ".json");
        vexa::test::write_file(path, bytes);
        return path;
    }

    TempDir folder_{"vexa_cube_config"};
    vexa::test::sim::ControllerSim controller_;
    vexa::test::sim::RestSim rest_{controller_.state()};
    int files_ = 0;
};

const std::string kValidConfig =
    "{\"base_user_cfg\": {\"speed\": 1}, \"velmaris_customized_cfg\": \"x\"}";

TEST_F(CubeConfigUploadTest, SendsTheTwoMembersInTheServiceShapeAsOnePut) {
    const std::string path = file(
        "\xEF\xBB\xBF{\n"
        "  // the user part\n"
        "  \"velmaris_customized_cfg\": [1, \"two\"],\n"
        "  /* not sent */ \"other\": true,\n"
        "  \"base_user_cfg\": 2.5\n"
        "}\n");

    EXPECT_TRUE(feature()->setCubeConfig(path));

    const std::vector<vexa::test::sim::RestRequest> uploads = rest_.cubeUploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "PUT");
    EXPECT_EQ(uploads[0].target, "/service/system/cube/config");
    EXPECT_EQ(uploads[0].body, "{\"base\":{\"user\":2.5},\"velmarisd\":[1,\"two\"]}\n");
    EXPECT_TRUE(rest_.requests().empty());
}

// Refused files send nothing: the valid upload after them is the listener's first.
TEST_F(CubeConfigUploadTest, RefusesFilesThatAreNoObjectWithBothMembersBeforeSending) {
    const struct {
        const char* name;
        std::string path;
    } refused[] = {
        {"missing file", folder_.path("absent.json")},
        {"byte-order mark only", file("\xEF\xBB\xBF")},
        {"a cut byte-order mark", file("\xEF\xBB")},
        {"no JSON", file("base_user_cfg = 1")},
        {"null", file("null")},
        {"an array at the top", file("[{\"base_user_cfg\": 1, \"velmaris_customized_cfg\": 2}]")},
        {"a number at the top", file("7")},
        {"a text at the top", file("\"base_user_cfg\"")},
        {"without the service part", file("{\"base_user_cfg\": 1}")},
        {"without the user part", file("{\"velmaris_customized_cfg\": 1}")},
    };
    const auto resource = feature();
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(resource->setCubeConfig(row.path));
    }

    EXPECT_TRUE(resource->setCubeConfig(file(kValidConfig)));
    ASSERT_EQ(rest_.cubeUploads().size(), 1u);
    EXPECT_EQ(rest_.cubeUploads()[0].body,
              "{\"base\":{\"user\":{\"speed\":1}},\"velmarisd\":\"x\"}\n");
}

// The host goes into a URL built by hand: anything but a bare name or address could change
// where the upload goes, so it is refused before anything is sent. The REST scheme and a path
// are not part of the host (see below); another scheme names no controller of this client.
TEST_F(CubeConfigUploadTest, RefusesHostsThatAreNoBareNameOrAddress) {
    const std::string path = file(kValidConfig);
    for (const char* host :
         {"", "http://127.0.0.1", "127.0.0.1:8080", "user@127.0.0.1", "127.0.0.1 ", "::1", "[::1",
          "127.0.0.1#", "https://127.0.0.1:8080", "https://user@127.0.0.1", "https://",
          "ftp://127.0.0.1", "https://127.0.0.1?x"}) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(feature(host)->setCubeConfig(path));
    }

    EXPECT_TRUE(feature()->setCubeConfig(path));
    EXPECT_EQ(rest_.cubeUploads().size(), 1u);
}

// A platform may be connected with "https://" in front of its host, or with a path behind it:
// the upload goes to the host itself, over plain HTTP, either way.
TEST_F(CubeConfigUploadTest, UploadsToTheHostOfAHostTextWithSchemeOrPath) {
    const std::string path = file(kValidConfig);
    const std::string hostHeader = "127.0.0.1:" + std::to_string(rest_.cubePort());
    std::size_t uploads = 0;
    for (const char* host :
         {"127.0.0.1", "https://127.0.0.1", "HTTPS://127.0.0.1/", "https://127.0.0.1/api/core"}) {
        SCOPED_TRACE(host);
        EXPECT_TRUE(feature(host)->setCubeConfig(path));
        const std::vector<vexa::test::sim::RestRequest> taken = rest_.cubeUploads();
        ASSERT_EQ(taken.size(), ++uploads);
        EXPECT_EQ(taken.back().target, "/service/system/cube/config");
        bool named = false;
        for (const auto& header : taken.back().headers) {
            named = named || (header.first == "Host" && header.second == hostHeader);
        }
        EXPECT_TRUE(named) << "no Host: " << hostHeader;
    }
}

TEST_F(CubeConfigUploadTest, OnlyA2xxAnswerIsSuccess) {
    const std::string path = file(kValidConfig);
    const auto resource = feature();
    const struct {
        unsigned status;
        bool accepted;
    } answers[] = {{200, true},  {201, true},  {204, true},  {299, true},
                   {400, false}, {404, false}, {500, false}, {503, false}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.status);
        rest_.setBehaviour(kCubeRoute, Behaviour::httpStatus(answer.status));
        EXPECT_EQ(resource->setCubeConfig(path), answer.accepted);
    }
}

// A redirect is an answer that is not 2xx, and its target is never asked.
TEST_F(CubeConfigUploadTest, DoesNotFollowARedirect) {
    const std::string elsewhere =
        "http://127.0.0.1:" + std::to_string(rest_.cubePort()) + "/service/system/elsewhere";
    rest_.setBehaviour(kCubeRoute, Behaviour::raw("HTTP/1.1 307 Temporary Redirect\r\n"
                                                  "Location: " +
                                                  elsewhere +
                                                  "\r\n"
                                                  "Content-Length: 0\r\n\r\n"));

    EXPECT_FALSE(feature()->setCubeConfig(file(kValidConfig)));
    ASSERT_EQ(rest_.cubeUploads().size(), 1u);
    EXPECT_EQ(rest_.cubeUploads()[0].target, "/service/system/cube/config");
}

// The feature names no transport: each platform hands it the sender of the PUT, and a feature
// made without one sends nothing.
TEST_F(CubeConfigUploadTest, EachPlatformHandsItsFeatureTheSender) {
    const std::string path = file(kValidConfig);
    const auto client = boost::make_shared<FakeAsyncClient>();
    client->setHost("127.0.0.1");
    const auto core = boost::make_shared<VelmarisCorePlatformImpl>(client);
    const auto agent = boost::make_shared<VelmarisAgentPlatformImpl>(
        boost::shared_ptr<VelmarisAsyncClient>(client));
    const struct {
        const char* name;
        boost::shared_ptr<VelmarisSystemResourceImpl> resource;
        bool sends;
    } rows[] = {
        {"core platform",
         boost::dynamic_pointer_cast<VelmarisSystemResourceImpl>(
             core->getSystemResource().getImpl()),
         true},
        {"agent platform",
         boost::dynamic_pointer_cast<VelmarisSystemResourceImpl>(
             agent->getSystemResource().getImpl()),
         true},
        {"no sender", boost::make_shared<VelmarisSystemResourceImpl>(client), false},
    };
    std::size_t uploads = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.resource);
        row.resource->setCubeConfigPort(rest_.cubePort());
        EXPECT_EQ(row.resource->setCubeConfig(path), row.sends);
        uploads += row.sends ? 1 : 0;
        EXPECT_EQ(rest_.cubeUploads().size(), uploads);
    }
}

TEST_F(CubeConfigUploadTest, AFailedExchangeIsFalseNotAnException) {
    const std::string path = file(kValidConfig);
    rest_.setBehaviour(kCubeRoute, Behaviour::close());
    EXPECT_FALSE(feature()->setCubeConfig(path));

    // A port bound but not listening refuses the connection.
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const auto resource = feature();
    resource->setCubeConfigPort(ntohs(address.sin_port));
    EXPECT_FALSE(resource->setCubeConfig(path));
    ::close(socketFd);
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
