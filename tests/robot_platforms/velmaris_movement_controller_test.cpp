/*
 * Tests VelmarisMovementController over a FakeAsyncClient whose on() installs the handler that
 * answers each client operation. The tests check that calls pass their argument through, return
 * the answer unchanged, and turn error codes into the platform's exceptions.
 */
#include "vexa/robot_platforms/velmaris_movement_controller.h"

#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "support/robot_platforms/fake_async_client.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms {
namespace {

using vexa::test::FakeAsyncClient;

class VelmarisMovementControllerTest : public testing::Test {
protected:
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    VelmarisMovementController controller_{client_};
};

// Each call sends what it was given and returns the controller's answer unchanged: false is an
// answer, not a failure.
TEST_F(VelmarisMovementControllerTest, CallsReturnTheControllersAnswer) {
    std::vector<bool> sent;
    client_->on(&FakeAsyncClient::VelmarisAsyncClient::asyncSetMovementEnable,
                [&sent](bool enable, FakeAsyncClient::Completion<bool> done) {
                    sent.push_back(enable);
                    done(boost::system::error_code(), !enable);
                });
    EXPECT_TRUE(controller_.setMovementEnable(false));
    EXPECT_FALSE(controller_.setMovementEnable(true));
    EXPECT_EQ(sent, (std::vector<bool>{false, true}));

    client_->on(&FakeAsyncClient::VelmarisAsyncClient::asyncGetMovementEnable,
                FakeAsyncClient::succeedWith(false));
    EXPECT_FALSE(controller_.getMovementEnable());
    // Installing a handler again replaces the earlier one, so the second read returns true.
    client_->on(&FakeAsyncClient::VelmarisAsyncClient::asyncGetMovementEnable,
                FakeAsyncClient::succeedWith(true));
    EXPECT_TRUE(controller_.getMovementEnable());
}

TEST_F(VelmarisMovementControllerTest, FailuresAreThePlatformsExceptions) {
    // An error code from the client comes back to the caller as ConnectionLostException.
    client_->on(&FakeAsyncClient::VelmarisAsyncClient::asyncSetMovementEnable,
                FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::connection_lost)));
    EXPECT_THROW(controller_.setMovementEnable(true), ConnectionLostException);
    // The fake's default: the controller does not know the command.
    EXPECT_THROW(controller_.getMovementEnable(), UnsupportedCommandException);
}

}  // namespace
}  // namespace vexa::robot_platforms
