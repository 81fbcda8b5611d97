#include "support/robot_platforms/fake_async_client.h"

#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::test {
namespace {

using robot_platforms::detail::VelmarisAsyncClient;
using robot_platforms::detail::VelmarisErrorHandler;
using system::util::awaitFor;
typedef VelmarisAsyncClient::MoveActionInfo MoveActionInfo;

TEST(FakeAsyncClientConcurrencyTest, RefusesUntilAHandlerAnswersAtOnceOrFromAnotherThread) {
    const auto client = boost::make_shared<FakeAsyncClient>();
    const auto getPose = [&] {
        return awaitFor<core::Pose, VelmarisErrorHandler>(
            30000,
            boost::bind(&VelmarisAsyncClient::asyncGetPose, client, boost::placeholders::_1));
    };
    EXPECT_THROW(getPose(), robot_platforms::UnsupportedCommandException);

    client->on(&VelmarisAsyncClient::asyncGetPose,
               FakeAsyncClient::succeedWith(core::Pose(core::Location(1, 2, 0))));
    EXPECT_EQ(getPose().x(), 1);

    std::thread worker;
    client->on(&VelmarisAsyncClient::asyncGetPose,
               [&](FakeAsyncClient::Completion<core::Pose> done) {
                   worker = std::thread([done] { done({}, core::Pose(core::Location(3, 0, 0))); });
               });
    EXPECT_EQ(getPose().x(), 3);
    worker.join();
}

TEST(FakeAsyncClientTest, OverloadsAreToldApartBySignature) {
    FakeAsyncClient client;
    typedef void (VelmarisAsyncClient::*GoHomeWithoutOptions)(
        FakeAsyncClient::Completion<MoveActionInfo>);
    MoveActionInfo home;
    home.id = 4;
    client.on(static_cast<GoHomeWithoutOptions>(&VelmarisAsyncClient::asyncGoHome),
              FakeAsyncClient::succeedWith(home));

    unsigned int withoutOptions = 0;
    client.asyncGoHome([&](const boost::system::error_code& ec, const MoveActionInfo& info) {
        EXPECT_FALSE(ec);
        withoutOptions = info.id;
    });
    EXPECT_EQ(withoutOptions, 4u);

    boost::system::error_code withOptions;
    client.asyncGoHome(
        VelmarisAsyncClient::GoHomeOptions(),
        [&](const boost::system::error_code& ec, const MoveActionInfo&) { withOptions = ec; });
    EXPECT_EQ(withOptions, robot_platforms::velmaris::unsupported_command);
}

}  // namespace
}  // namespace vexa::test
