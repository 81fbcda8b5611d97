// The REST client's core over loopback HTTPS against the simulated controller: the request
// template end to end, TLS verification, redirects, the operations that send nothing, and what
// close, later requests and throwing completions do to pending requests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <json/value.h>

#include "core/pose.h"
#include "core/pose_json.h"
#include "features/system_resource/lidar_extrinsic_calibration_data.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/https_sim_client.h"
#include "system/util/caller_deadline.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client_request.h"
#include "vexa/robot_platforms/detail/objects/map_package.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::test {
namespace {

using detail::VelmarisHttpsClient;
using system::util::Callback;
using system::util::Void;
using vexa::test::sim::Behaviour;

// The relative path the tests request; the controller sees it under /api/core/.
const char kPosePath[] = "slam/v1/localization/pose";
// The key under which the simulated controller takes behaviours for that route: the method, a
// space, then the full target.
const char kPoseRoute[] = "GET /api/core/slam/v1/localization/pose";

// Wraps a platform error value in the error_code type that completions report, so the two can be
// compared.
boost::system::error_code platform_code(velmaris::errc value) {
    return velmaris::make_error_code(value);
}

// Sets an environment variable for one scope.
class ScopedEnvironment {
public:
    // Remembers whether the variable existed, and its old value, before overwriting it, so the
    // destructor can put things back. name_ keeps only the pointer, so the name must outlive the
    // object, as the string literals used here do.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) {
            old_ = old;
            hadOld_ = true;
        }
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that existed is set back, even to an empty value; one that did not exist is
    // removed.
    ~ScopedEnvironment() {
        if (hadOld_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

class VelmarisHttpsClientTest : public HttpsSimTest {
protected:
    // Issues a GET of the pose on the given client through call and returns its outcome.
    HttpsOutcome<core::Pose> getPose(VelmarisHttpsClient& client) {
        return call<core::Pose>([&](Callback<core::Pose>::type done) {
            client.asyncRequest<core::Pose>("GET", kPosePath, Json::Value(), done);
        });
    }
};

// One GET end to end. The reply decodes into a pose, and the request carries only the expected
// method, target and Accept, with no body.
TEST_F(VelmarisHttpsClientTest, TemplateSendsOneRequestAndDecodesTheReply) {
    // The reply must give back x 1.5, y -2.0 and yaw 0.25.
    sim_.state().setPose({1.5, -2.0, 0.0, 0.25, 0.0, 0.0});
    const HttpsOutcome<core::Pose> outcome = getPose(*client_);
    EXPECT_FALSE(outcome.code) << outcome.code.message();
    EXPECT_DOUBLE_EQ(outcome.value.x(), 1.5);
    EXPECT_DOUBLE_EQ(outcome.value.y(), -2.0);
    EXPECT_DOUBLE_EQ(outcome.value.yaw(), 0.25);
    EXPECT_NE(outcome.thread, std::this_thread::get_id());  // completed on the worker

    const vexa::test::sim::RestRequest request = lastRequest();
    EXPECT_EQ(request.method, "GET");
    // The client puts the relative path under /api/core/.
    EXPECT_EQ(request.target, "/api/core/slam/v1/localization/pose");
    EXPECT_EQ(request.accept, "application/json");
    EXPECT_EQ(request.body, "");
    // The template's one header, the engine's empty Expect, and what every transfer carries.
    for (const auto& [name, value] : request.headers) {
        // Any header outside these four is reported with its value.
        EXPECT_TRUE(name == "Host" || name == "Accept" || name == "Content-Length" ||
                    name == "Content-Type")
            << name << ": " << value;
    }
}

// Null, an empty object and an empty array send nothing; every other value is sent with a trailing
// newline, whatever the method. Object keys come out in name order: value was set before kind, yet
// kind is sent first.
TEST_F(VelmarisHttpsClientTest, BodyRuleSendsEveryNonEmptyValueWhateverTheMethod) {
    Json::Value object;
    object["value"] = 1;
    object["kind"] = 2;
    const struct {
        const char* method;
        Json::Value body;
        std::string sent;
    } cases[] = {
        {"GET", Json::Value(), ""},
        {"GET", Json::Value(Json::objectValue), ""},
        {"POST", Json::Value(Json::arrayValue), ""},
        {"POST", Json::Value(false), "false\n"},
        {"PUT", Json::Value("text"), "\"text\"\n"},
        {"GET", object, "{\"kind\":2,\"value\":1}\n"},
        {"DELETE", Json::Value(7), "7\n"},
    };
    // Clearing first makes lastRequest this case's request.
    for (const auto& c : cases) {
        rest_.clearRequests();
        // Json::Value is the result type, so any reply decodes and only the request matters.
        call<Json::Value>([&](Callback<Json::Value>::type done) {
            client_->asyncRequest<Json::Value>(c.method, kPosePath, c.body, done);
        });
        const vexa::test::sim::RestRequest request = lastRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.body, c.sent) << c.method << " " << c.sent;
    }
}

// The map package request is only built, never sent; its resource, headers and body are read
// directly.
TEST_F(VelmarisHttpsClientTest, MapPackageFormGoesUnderItsOwnPrefixWithItsOwnAccept) {
    const boost::shared_ptr<detail::VelmarisHttpsRequest> request =
        detail::make_map_package_request("POST", "locationprovider/map",
                                         detail::objects::MapPackage());
    // It uses the /velmaris/ prefix, not /api/core/.
    EXPECT_EQ(request->getResource(), "/velmaris/locationprovider/map");
    ASSERT_EQ(request->getHeaders().size(), 1u);
    EXPECT_EQ(request->getHeaders().at("Accept").getAsString(),
              "application/vnd.kestova.cloud.version+json");
    ASSERT_GE(request->getBody().size(), 2u);
    EXPECT_EQ(request->getBody()[0], 0);  // no map: the has-map flag, then the partial flag
}

TEST_F(VelmarisHttpsClientTest, AHostWithoutSchemeIsReachedOverHttps) {
    VelmarisHttpsClient client(https_test_certificates().caFile);
    client.fakeConnect("127.0.0.1", rest_.port());
    EXPECT_EQ(client.getHost(), "127.0.0.1");
    EXPECT_FALSE(getPose(client).code);
    client.close();

    VelmarisHttpsClient plain(https_test_certificates().caFile);
    // Before connecting, the host is empty.
    EXPECT_EQ(plain.getHost(), "");
    plain.fakeConnect("http://127.0.0.1", rest_.port());
    rest_.clearRequests();
    EXPECT_EQ(getPose(plain).code, platform_code(velmaris::connection_fail));
    EXPECT_TRUE(rest_.requests().empty());
}

// Verification refuses a certificate signed by another authority, and the system store refuses it
// too. The environment can name the test authority or turn verification off.
TEST_F(VelmarisHttpsClientTest, RefusesAnUnknownAuthorityAndAcceptsTheTestOne) {
    // A second authority, made apart from the one that signed the controller's certificate.
    vexa::test::TempDir otherFolder("https_other_authority");
    const vexa::test::sim::TestCertificates other =
        vexa::test::sim::make_test_certificates(otherFolder.path());
    rest_.clearRequests();
    // This client trusts only the other authority.
    const boost::shared_ptr<VelmarisHttpsClient> untrusting = connectedClient(other.caFile);
    EXPECT_EQ(getPose(*untrusting).code, platform_code(velmaris::connection_fail));
    // Nor does the system store know the test authority.
    const boost::shared_ptr<VelmarisHttpsClient> byDefault = connectedClient("");
    EXPECT_EQ(getPose(*byDefault).code, platform_code(velmaris::connection_fail));
    // Neither refused client got as far as a request the controller records.
    EXPECT_TRUE(rest_.requests().empty());

    {
        // With no authority file given to the client, VEXA_HTTPS_CA_FILE supplies the test
        // authority.
        ScopedEnvironment caFile("VEXA_HTTPS_CA_FILE", https_test_certificates().caFile);
        EXPECT_FALSE(getPose(*connectedClient("")).code);
    }
    {
        ScopedEnvironment insecure("VEXA_HTTPS_INSECURE", "1");
        // VEXA_HTTPS_INSECURE set to 1 lets even the client that trusts the other authority
        // through.
        EXPECT_FALSE(getPose(*connectedClient(other.caFile)).code);
    }
    {
        // Only the value 1 turns verification off; yes leaves it on.
        ScopedEnvironment notOne("VEXA_HTTPS_INSECURE", "yes");
        EXPECT_EQ(getPose(*connectedClient(other.caFile)).code,
                  platform_code(velmaris::connection_fail));
    }
}

// A redirect to the same scheme, host and port is followed. A redirect to any other origin is not,
// and a chain of redirects stops after five.
TEST_F(VelmarisHttpsClientTest, FollowsRedirectsOnlyToTheSameOrigin) {
    const std::string port = std::to_string(rest_.port());
    // A 302 to the given location, answered once; later requests get the route's normal reply.
    const auto redirectTo = [](const std::string& location) {
        return Behaviour::raw("HTTP/1.1 302 Found\r\nLocation: " + location +
                              "\r\nContent-Length: 0\r\n\r\n")
            .times(1);
    };
    sim_.state().setPose({3.0, 4.0});
    // A relative location stays on the same origin: two requests, the second one served the pose.
    rest_.setBehaviour(kPoseRoute, redirectTo("/api/core/slam/v1/localization/pose"));
    const HttpsOutcome<core::Pose> followed = getPose(*client_);
    EXPECT_FALSE(followed.code) << followed.code.message();
    EXPECT_DOUBLE_EQ(followed.value.x(), 3.0);
    EXPECT_EQ(rest_.requests().size(), 2u);

    const std::string elsewhere[] = {
        "https://localhost:" + port + "/api/core/slam/v1/localization/pose",  // another host
        "http://127.0.0.1:" + port + "/api/core/slam/v1/localization/pose",   // another scheme
        "https://127.0.0.1:1/api/core/slam/v1/localization/pose",             // another port
    };
    for (const std::string& location : elsewhere) {
        rest_.clearRequests();
        rest_.setBehaviour(kPoseRoute, redirectTo(location));
        // The redirect itself is the answer, a status that is no result.
        EXPECT_EQ(getPose(*client_).code.value(), 500) << location;
        // Only the redirecting request reaches the controller.
        EXPECT_EQ(rest_.requests().size(), 1u) << location;
    }

    rest_.clearRequests();
    // With times(0) the redirect never runs out, so the chain only ends at the client's limit and
    // the outcome is 500 again.
    rest_.setBehaviour(kPoseRoute, redirectTo("/api/core/slam/v1/localization/pose").times(0));
    EXPECT_EQ(getPose(*client_).code.value(), 500);
    EXPECT_EQ(rest_.requests().size(), 6u);  // the first request and five redirects
}

// Operations this transport lacks either throw before returning or complete at once with
// unsupported_command; none sends anything.
TEST_F(VelmarisHttpsClientTest, OperationsThisTransportDoesNotOfferFailAtOnce) {
    using Throwing = std::function<void(VelmarisHttpsClient&)>;
    // Any call of a completion fails the test, since these operations throw instead.
    const auto voidDone = [](const boost::system::error_code&) { FAIL(); };
    const struct {
        const char* name;
        Throwing call;
        bool unsupported;  // UnsupportedCommandException, else UnauthorizedRequestException
    } throwing[] = {
        {"setNeighborRobots",
         [&](VelmarisHttpsClient& c) { c.asyncSetNeighborRobots({}, voidDone); }, true},
        {"startCalibration",
         [&](VelmarisHttpsClient& c) {
             c.asyncStartCalibration(VelmarisHttpsClient::CalibrationType(), voidDone);
         },
         false},
        {"stopCalibration", [&](VelmarisHttpsClient& c) { c.asyncStopCalibration(voidDone); },
         false},
        {"startHeartBeat",
         [&](VelmarisHttpsClient& c) {
             c.asyncStartHeartBeat(1, [](const boost::system::error_code&, unsigned) { FAIL(); });
         },
         false},
        {"refreshHeartBeat", [&](VelmarisHttpsClient& c) { c.asyncRefreshHeartBeat(1, voidDone); },
         false},
        {"stopHeartBeat", [&](VelmarisHttpsClient& c) { c.asyncStopHeartBeat(1, voidDone); },
         false},
        {"syncTime",
         [&](VelmarisHttpsClient& c) {
             c.asyncSyncTime([](const boost::system::error_code&, const Json::Value&) { FAIL(); });
         },
         false},
        {"sendInternalEvent",
         [&](VelmarisHttpsClient& c) {
             c.asyncSendInternalEvent(VelmarisHttpsClient::InternalEventMessage(), voidDone);
         },
         true},
        {"removeRectangleAreaByIds",
         [&](VelmarisHttpsClient& c) {
             c.asyncRemoveRectangleAreaByIds(
                 VelmarisHttpsClient::ArtifactUsage(), {1},
                 [](const boost::system::error_code&, bool) { FAIL(); });
         },
         true},
        {"addLines",
         [&](VelmarisHttpsClient& c) {
             c.asyncAddLines(VelmarisHttpsClient::ArtifactUsage(), {},
                             [](const boost::system::error_code&, bool) { FAIL(); });
         },
         true},
    };
    // Each call must throw the one of the two exceptions its row names, with an empty message. Any
    // other exception type escapes the loop and ends the test.
    for (const auto& c : throwing) {
        try {
            c.call(*client_);
            ADD_FAILURE() << c.name << " did not throw";
        } catch (const UnsupportedCommandException& e) {
            EXPECT_TRUE(c.unsupported) << c.name;
            EXPECT_EQ(e.getMessage(), "") << c.name;
        } catch (const UnauthorizedRequestException& e) {
            EXPECT_FALSE(c.unsupported) << c.name;
            EXPECT_EQ(e.getMessage(), "") << c.name;
        }
    }

    // The rest complete before they return, on the calling thread.
    HttpsCompletionProbe<Void> upgrade;
    client_->asyncStartFirmwareUpgrade({1, 2, 3}, upgrade.completion());
    HttpsCompletionProbe<Void> calibrationStart;
    client_->asyncLidarExtrinsicCalibrationStart(calibrationStart.completion());
    HttpsCompletionProbe<features::system_resource::LidarExtrinsicCalibrationData> calibrationDone;
    client_->asyncLidarExtrinsicCalibrationDone(calibrationDone.completion());
    HttpsCompletionProbe<detail::objects::SystemResourceInfo> systemResource;
    client_->asyncGetSystemResource(systemResource.completion());
    // A zero wait reads only completions that already ran, which is what shows they ran before
    // returning.
    const std::chrono::milliseconds ready(0);
    for (const HttpsOutcome<Void>& outcome :
         {upgrade.outcome(ready), calibrationStart.outcome(ready)}) {
        EXPECT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.code, platform_code(velmaris::unsupported_command));
        EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    }
    // The two with result values complete the same way; their thread is not checked.
    EXPECT_EQ(calibrationDone.outcome(ready).code, platform_code(velmaris::unsupported_command));
    EXPECT_EQ(systemResource.outcome(ready).code, platform_code(velmaris::unsupported_command));
    // None of these, throwing or not, reached the controller.
    EXPECT_TRUE(rest_.requests().empty());
}

// A closed connection, silence, a late reply and a reply that isn't HTTP all end in
// connection_fail.
TEST_F(VelmarisHttpsClientTest, FailedTransfersReportConnectionFail) {
    const struct {
        const char* name;
        Behaviour behaviour;
    } cases[] = {
        {"closed", Behaviour::close().times(1)},
        {"silent", Behaviour::silence().times(1)},
        // Later than the 500 ms every transfer has.
        {"late", Behaviour::delay(std::chrono::milliseconds(3000)).times(1)},
        {"not http", Behaviour::raw("nonsense\r\n\r\n").times(1)},
    };
    // Each behaviour applies to one request only, so the next case starts clean.
    for (const auto& c : cases) {
        rest_.setBehaviour(kPoseRoute, c.behaviour);
        const HttpsOutcome<core::Pose> outcome = getPose(*client_);
        EXPECT_EQ(outcome.code, platform_code(velmaris::connection_fail)) << c.name;
    }
    EXPECT_FALSE(getPose(*client_).code);  // the client goes on
}

// close returns only after the running transfer and its completion have finished.
TEST_F(VelmarisHttpsClientTest, CloseWaitsForTheRunningTransferAndItsCompletion) {
    // A 200 ms delay is within the transfer's limit, so the request succeeds.
    rest_.setBehaviour(kPoseRoute, Behaviour::delay(std::chrono::milliseconds(200)).times(1));
    HttpsCompletionProbe<core::Pose> running;
    client_->asyncRequest<core::Pose>("GET", kPosePath, Json::Value(), running.completion());
    // Close is called only once the controller holds the request, so close meets it running.
    ASSERT_TRUE(rest_.waitForRequests(1, kHttpsReplyWait));
    client_->close();
    // No wait here: the completion must already have run when close returned, and with the reply
    // rather than an error.
    const HttpsOutcome<core::Pose> outcome = running.outcome(std::chrono::milliseconds(0));
    EXPECT_TRUE(outcome.completed);
    EXPECT_FALSE(outcome.code) << outcome.code.message();
    client_->close();  // a second close returns at once
}

// A closed client and a client never connected both complete at once, on the caller's thread, with
// connection_fail, and send nothing.
TEST_F(VelmarisHttpsClientTest, RequestsAfterCloseOrBeforeConnectFailAtOnceUnsent) {
    VelmarisHttpsClient unconnected(https_test_certificates().caFile);
    client_->close();
    for (VelmarisHttpsClient* client : {client_.get(), &unconnected}) {
        HttpsCompletionProbe<core::Pose> late;
        client->asyncRequest<core::Pose>("GET", kPosePath, Json::Value(), late.completion());
        const HttpsOutcome<core::Pose> outcome = late.outcome(std::chrono::milliseconds(0));
        EXPECT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.code, platform_code(velmaris::connection_fail));
        EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    }
    unconnected.close();  // never connected: nothing to wait for
    EXPECT_TRUE(rest_.requests().empty());
}

// Neither a std::exception nor a thrown int from a completion stops the worker; the next request
// is still served.
TEST_F(VelmarisHttpsClientTest, ACompletionThatThrowsLeavesTheWorkerRunning) {
    const Callback<core::Pose>::type throwing = [](const boost::system::error_code&,
                                                   const core::Pose&) {
        throw std::runtime_error("completion failed");
    };
    client_->asyncRequest<core::Pose>("GET", kPosePath, Json::Value(), throwing);
    client_->asyncRequest<Void>("GET", kPosePath, Json::Value(),
                                [](const boost::system::error_code&) { throw 42; });
    // Both throwing requests reached the controller before the next request is made.
    ASSERT_TRUE(rest_.waitForRequests(2, kHttpsReplyWait));
    EXPECT_FALSE(getPose(*client_).code);
}

TEST_F(VelmarisHttpsClientTest, CloseEndsEveryPendingRequest) {
    // A request the controller never answers is ended by the transfer's time limit, and close
    // waits for that; none is left pending or unreleased.
    rest_.setBehaviour(kPoseRoute, Behaviour::silence());
    // Silence given without times applies to every request on the route, so neither this request
    // nor a later one is answered.
    HttpsCompletionProbe<core::Pose> silent;
    client_->asyncRequest<core::Pose>("GET", kPosePath, Json::Value(), silent.completion());
    ASSERT_TRUE(rest_.waitForRequests(1, kHttpsReplyWait));
    // Handed over just before close: failed unsent, or sent and timed out like the first.
    HttpsCompletionProbe<core::Pose> queued;
    client_->asyncRequest<core::Pose>("GET", kPosePath, Json::Value(), queued.completion());
    client_->close();
    for (HttpsCompletionProbe<core::Pose>* probe : {&silent, &queued}) {
        const HttpsOutcome<core::Pose> outcome = probe->outcome(std::chrono::milliseconds(0));
        EXPECT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.code, platform_code(velmaris::connection_fail));
        // calls() counts runs of the completion, and each ran exactly once.
        EXPECT_EQ(probe->calls(), 1);
    }
}

// The caller's time-out goes with the request: a caller that waits no time is told at once, and
// nothing reaches the controller for it; one that waits is served as any other.
TEST_F(HttpsSimTest, ARequestWhoseCallerWaitsNoTimeIsFailedBeforeItIsSent) {
    // An x of 4.0 identifies the served pose.
    sim_.state().setPose({4.0, 2.0});
    // 0 gives a deadline of now and -1 one already past; both count as no time to wait.
    for (const int timeoutMs : {0, -1}) {
        HttpsCompletionProbe<core::Pose> probe;
        {
            // The deadline is in force while asyncGetPose is called and goes with the request; it
            // ends with the block.
            const system::util::CallerDeadline deadline(system::util::CallerDeadline::Clock::now() +
                                                        std::chrono::milliseconds(timeoutMs));
            client_->asyncGetPose(probe.completion());
        }
        // No wait here: the failure came before asyncGetPose returned.
        const HttpsOutcome<core::Pose> outcome = probe.outcome(std::chrono::milliseconds(0));
        EXPECT_TRUE(outcome.completed) << timeoutMs;
        EXPECT_EQ(outcome.code, platform_code(velmaris::connection_fail)) << timeoutMs;
    }
    // Neither deadline let a request reach the controller.
    EXPECT_TRUE(rest_.requests().empty());
    HttpsCompletionProbe<core::Pose> served;
    {
        // As long as the test waits: only the waiting matters here, not how long it takes.
        const system::util::CallerDeadline deadline(system::util::CallerDeadline::Clock::now() +
                                                    kHttpsReplyWait);
        // Made under a deadline as long as the test's wait, this request is sent and answered.
        client_->asyncGetPose(served.completion());
    }
    const HttpsOutcome<core::Pose> outcome = served.outcome();
    // The served request succeeds like any other and returns the pose set above.
    EXPECT_FALSE(outcome.code);
    EXPECT_EQ(outcome.value.x(), 4.0);
}

}  // namespace
}  // namespace vexa::robot_platforms::test
