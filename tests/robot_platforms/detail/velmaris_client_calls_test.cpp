/*
 * Checks the helpers that VelmarisClientCalls exposes through Caller, a subclass that makes them
 * public, using a FakeAsyncClient that has one registered handler per operation. The
 * static_asserts check at compile time that operation_result takes its type from the completion's
 * value. The runtime tests then check three things: call passes its arguments to the handler,
 * returns the value the completion gives on success, and throws the exception matching a non-zero
 * error code. callWithin takes a limit first and throws ConnectionTimeOutException when the
 * handler never runs its completion.
 */
#include "vexa/robot_platforms/detail/velmaris_client_calls.h"

#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/optional/optional.hpp>

#include "core/pose.h"
#include "support/robot_platforms/fake_async_client.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

using vexa::test::FakeAsyncClient;

// The result type comes from the operation's completion, whatever the operation's arguments.
static_assert(std::is_same<operation_result<decltype(&VelmarisAsyncClient::asyncGetPose)>::type,
                           core::Pose>::value);
// An optional result type is kept whole, not unwrapped, so a caller receives the boost::optional
// itself.
static_assert(std::is_same<operation_result<decltype(&VelmarisAsyncClient::asyncGetHomePose)>::type,
                           boost::optional<core::Pose>>::value);
// A completion that carries no value maps to Void, which is what call returns for such operations.
static_assert(std::is_same<operation_result<decltype(&VelmarisAsyncClient::asyncSetVelocity)>::type,
                           Void>::value);

// What a feature or an action sees of the base: its two calls.
class Caller : public VelmarisClientCalls {
public:
    using VelmarisClientCalls::call;
    using VelmarisClientCalls::callWithin;
    using VelmarisClientCalls::VelmarisClientCalls;
};

TEST(VelmarisClientCallsTest, ACallPassesItsArgumentsAndReturnsTheResultOrThePlatformsException) {
    const boost::shared_ptr<FakeAsyncClient> client = boost::make_shared<FakeAsyncClient>();
    std::vector<float> velocity;
    // The handler puts the id and the three floats into one vector, so one comparison checks both
    // their order and their values; the id 7 becomes 7.0f.
    client->on(&VelmarisAsyncClient::asyncSetVelocity,
               [&velocity](const unsigned int& id, float vx, float vy, float omega,
                           FakeAsyncClient::Completion<Void> done) {
                   velocity = {static_cast<float>(id), vx, vy, omega};
                   done(boost::system::error_code());
               });
    client->on(&VelmarisAsyncClient::asyncGetActionReason,
               [](const unsigned int& id, FakeAsyncClient::Completion<std::string> done) {
                   done(boost::system::error_code(), "reason of " + std::to_string(id));
               });
    client->on(&VelmarisAsyncClient::asyncGetRunTime,
               [](const unsigned int&, FakeAsyncClient::Completion<int> done) {
                   // The completion gets a non-zero platform code together with the value 5, so
                   // the test shows that the code wins: the value is dropped and an exception is
                   // thrown instead.
                   done(velmaris::make_error_code(velmaris::path_find_fail), 5);
               });
    const Caller caller(client);

    // 7u is unsigned so that it matches the handler's const unsigned int& parameter.
    caller.call(&VelmarisAsyncClient::asyncSetVelocity, 7u, 0.5f, -0.25f, 1.0f);
    EXPECT_EQ(velocity, (std::vector<float>{7, 0.5f, -0.25f, 1.0f}));
    EXPECT_EQ(caller.call(&VelmarisAsyncClient::asyncGetActionReason, 4u), "reason of 4");
    // path_find_fail from the handler above surfaces as PathFindFailException, so no value is
    // returned.
    EXPECT_THROW(caller.call(&VelmarisAsyncClient::asyncGetRunTime, 4u), PathFindFailException);
}

TEST(VelmarisClientCallsTest, AnUnansweredCallEndsWithTheConnectionTimeOutAtItsOwnLimit) {
    const boost::shared_ptr<FakeAsyncClient> client = boost::make_shared<FakeAsyncClient>();
    // The handler never runs its completion, so only the limit given to callWithin can end the
    // wait.
    client->on(&VelmarisAsyncClient::asyncGetPose, [](FakeAsyncClient::Completion<core::Pose>) {});
    const Caller caller(client);
    // The limit of 10 is passed by the caller for this one call, and reaching it ends in
    // ConnectionTimeOutException.
    EXPECT_THROW(caller.callWithin(10, &VelmarisAsyncClient::asyncGetPose),
                 ConnectionTimeOutException);
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
