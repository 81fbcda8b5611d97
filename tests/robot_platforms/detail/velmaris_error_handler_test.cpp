/*
 * Checks how VelmarisErrorHandler turns boost error codes into the platform's exception classes.
 * The local handle() runs the handler and records the class name, message and what() of any
 * ExceptionBase it throws, so each table row can compare all three. The rows cover known platform
 * codes and unknown platform values, which fall back to ConnectionFailException with "connection
 * failure". They also cover a lookalike category matched by its name, and codes from the system
 * and generic categories. Separate tests cover zero as success, the four fixed raisers, the
 * controller error, which carries only its message, and the warning logged for an unmatched system
 * code.
 */
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "framework/system/util/log_test_appenders.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

using system::detail::ExceptionBase;

// A second category object that calls itself by the platform's name, as a copy of the category
// in another module would.
class LookalikeCategory : public boost::system::error_category {
public:
    // Only the name matches the platform's category; the object is different. The lookalike rows
    // in the table still map like platform codes, so the handler recognises the category by its
    // name rather than by object identity.
    const char* name() const noexcept override { return "velmaris"; }
    // This text never shows up in any expected message: lookalike value 99 is expected to give
    // "connection failure", not "lookalike".
    std::string message(int) const override { return "lookalike"; }
};

// The category has a single instance at namespace scope because an error_code refers to its
// category, so the category must outlive every code built from it.
const LookalikeCategory lookalike;

// threw stays false and the strings stay empty when the handler returns without throwing.
struct Outcome {
    bool threw = false;
    std::string className;
    std::string message;
    std::string what;
};

// Only ExceptionBase is caught; any other exception escapes this helper and fails the test that
// called it.
Outcome handle(const boost::system::error_code& ec) {
    Outcome outcome;
    try {
        VelmarisErrorHandler::handle(ec);
    } catch (const ExceptionBase& e) {
        outcome = {true, e.getClassName(), e.getMessage(), e.what()};
    }
    return outcome;
}

TEST(VelmarisErrorHandlerTest, MapsEachCodeToItsExceptionAndMessage) {
    const boost::system::error_category& platform = velmaris::error_category();
    const boost::system::error_category& sys = boost::system::system_category();
    const boost::system::error_category& generic = boost::system::generic_category();
    const struct {
        const boost::system::error_category& category;
        int value;
        const char* className;
        const char* message;
    } cases[] = {
        {platform, 1, "ConnectionTimeOutException", "connection timeout"},
        {platform, 2, "AlreadyConnectedException", "already connected"},
        {platform, 3, "ConnectionLostException", "connection lost"},
        {platform, 4, "UnauthorizedRequestException", "unauthorized request"},
        {platform, 5, "RequestTimeOutException", "request timeout"},
        {platform, 6, "PathFindFailException", "path find fail"},
        {platform, 7, "UnsupportedCommandException", "unsupported command"},
        {platform, 8, "ConnectionFailException", "connection fail"},
        {platform, 9, "ParseInvalidException", "parse invalid"},
        {platform, 10, "InvalidArgumentsException", "invalid arguments"},
        {platform, 11, "OutOfResourceException", "out of resource"},
        {platform, 12, "OperationFailException", "operation fail"},
        {platform, 400, "HttpBadRequestException", "bad request"},
        {platform, 401, "HttpUnauthorizedException", "unauthorized"},
        {platform, 403, "HttpForbiddenException", "forbidden"},
        {platform, 404, "HttpNotFoundException", "not found"},
        {platform, 500, "HttpInternalServerErrorException", "internal server error"},
        {platform, 504, "HttpGatewayTimeoutException", "gateway timeout"},
        {platform, 13, "ConnectionFailException", "connection failure"},
        {platform, -1, "ConnectionFailException", "connection failure"},
        {platform, 402, "ConnectionFailException", "connection failure"},
        {lookalike, 7, "UnsupportedCommandException", "unsupported command"},
        {lookalike, 99, "ConnectionFailException", "connection failure"},
        {sys, 104, "ConnectionLostException", "connection lost"},
        {sys, 103, "ConnectionLostException", "connection lost"},
        {generic, 104, "ConnectionLostException", "connection lost"},
        {sys, 110, "ConnectionTimeOutException", "connection timeout"},
    };
    // Each row becomes an error_code. The label holds the category name and the value, so a
    // lookalike row prints "velmaris:99" in the same form as a platform row.
    for (const auto& c : cases) {
        const Outcome outcome = handle(boost::system::error_code(c.value, c.category));
        const std::string label = std::string(c.category.name()) + ":" + std::to_string(c.value);
        // An ASSERT here stops the loop at the first code that does not throw, before its empty
        // fields are compared.
        ASSERT_TRUE(outcome.threw) << label;
        EXPECT_EQ(outcome.className, c.className) << label;
        EXPECT_EQ(outcome.message, c.message) << label;
        // No throw site is recorded, so the text starts with the separator.
        EXPECT_EQ(outcome.what, std::string(": ") + c.className + ": " + c.message) << label;
    }
}

// Zero means success in every category checked: the platform's, the system's and the lookalike.
// The generic category is not checked here.
TEST(VelmarisErrorHandlerTest, ZeroInAnyCategoryIsSuccess) {
    for (const boost::system::error_category* category :
         {&velmaris::error_category(), &boost::system::system_category(),
          static_cast<const boost::system::error_category*>(&lookalike)}) {
        // Each category is named in the failure message, so a wrong throw shows which category
        // caused it.
        EXPECT_FALSE(handle(boost::system::error_code(0, *category)).threw) << category->name();
    }
}

// Each raiser takes no arguments, so all four fit one function-pointer table and each must throw
// its fixed exception.
TEST(VelmarisErrorHandlerTest, FixedRaisersThrowTheirCodesException) {
    const struct {
        void (*raise)();
        const char* className;
        const char* message;
    } cases[] = {
        {&VelmarisErrorHandler::timeout, "ConnectionTimeOutException", "connection timeout"},
        {&VelmarisErrorHandler::request_timeout, "RequestTimeOutException", "request timeout"},
        {&VelmarisErrorHandler::bad_request, "HttpBadRequestException", "bad request"},
        {&VelmarisErrorHandler::bad_response, "ParseInvalidException", "parse invalid"},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            // This line is reached only when the raiser returns without throwing.
            ADD_FAILURE() << c.className << " not thrown";
        } catch (const ExceptionBase& e) {
            EXPECT_EQ(e.getClassName(), c.className);
            EXPECT_EQ(e.getMessage(), c.message);
        }
    }
}

TEST(VelmarisErrorHandlerTest, ControllerErrorCarriesItsMessageOnly) {
    // The empty code is tried as well, to show that the code never enters the text: what() must be
    // the message alone in both cases.
    for (const char* code : {"E42", ""}) {
        try {
            // The message "map not loaded" is expected as the whole of what(); "E42" does not
            // appear in it.
            VelmarisErrorHandler::error(code, "map not loaded");
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "map not loaded");
        }
    }
}

// Records the handler's warnings through the default manager; nothing else gets through.
class VelmarisErrorHandlerLogTest : public testing::Test {
protected:
    // Only records from the handler's log source are kept. The appender is added to the shared
    // default manager, so it must be removed again in TearDown.
    void SetUp() override {
        recorder_->includeSources() = {"vexa.robot_platforms.detail.VelmarisErrorHandler"};
        system::util::LogManager::defaultManager()->addAppender(recorder_);
    }
    void TearDown() override {
        // Removing the appender stops it from recording, and staying alive through the manager, in
        // the tests that run after this one.
        system::util::LogManager::defaultManager()->removeAppender(recorder_);
    }

    boost::shared_ptr<system::util::log_test::RecordingAppender> recorder_ =
        boost::make_shared<system::util::log_test::RecordingAppender>(
            static_cast<system::util::LogLevel>(system::util::fatal + 1));
};

TEST_F(VelmarisErrorHandlerLogTest, UnmatchedSocketErrorIsLoggedAndCarriesTheSystemText) {
    // The expected text is read from the system category at run time, so the test does not depend
    // on how a given system words code 111.
    const boost::system::error_code refused(111, boost::system::system_category());
    const std::string text = refused.message();
    // An empty text would let the message comparison below pass without checking anything.
    ASSERT_FALSE(text.empty());

    const Outcome outcome = handle(refused);
    // An unmatched system code falls back to ConnectionFailException. Unlike an unknown platform
    // value, it carries the system's own text rather than "connection failure".
    EXPECT_EQ(outcome.className, "ConnectionFailException");
    EXPECT_EQ(outcome.message, text);

    // The test waits for one record before indexing, so at(0) never runs on an empty list.
    ASSERT_TRUE(recorder_->waitForCount(1));
    // The log line repeats the raw value and the system text, formatted as "Unknown error,
    // value:111, message: " followed by the text.
    EXPECT_EQ(recorder_->messages().at(0), "Unknown error, value:111, message: " + text);
    // The record is logged at warn level, even though the recorder's threshold above would let
    // higher levels through as well.
    EXPECT_EQ(recorder_->records().at(0)->getLogLevel(), system::util::warn);
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
