/*
 * Checks that awaitFor with VelmarisErrorHandler turns a callback that never completes into
 * ConnectionTimeOutException with the message "connection timeout", a Velmaris error code into its
 * exception, and a successful completion into its value.
 */
#include <string>

#include <gtest/gtest.h>

#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/callback.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

using system::util::awaitFor;

TEST(AwaitVelmarisConcurrencyTest, TimeOutAndFailureCodesBecomePlatformExceptions) {
    try {
        awaitFor<std::string, VelmarisErrorHandler>(10, [](Callback<std::string>::type) {});
        FAIL() << "no time-out";
    } catch (const ConnectionTimeOutException& e) {
        EXPECT_EQ(e.getMessage(), "connection timeout");
    }
    EXPECT_THROW((awaitFor<Void, VelmarisErrorHandler>(
                     30000, [](Callback<Void>::type done) { done(velmaris::path_find_fail); })),
                 PathFindFailException);
    // The callback completes while awaitFor invokes it, so the value is there even with a time-out
    // of 0.
    EXPECT_EQ((awaitFor<std::string, VelmarisErrorHandler>(
                  0, [](Callback<std::string>::type done) { done({}, "ok"); })),
              "ok");
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
