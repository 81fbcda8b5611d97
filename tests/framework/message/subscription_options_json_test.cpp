/*
 * Checks the JSON text of subscription options and sequence-number ranges. Each quality of service
 * is written as its exact name, options as an object with qos and timeoutInSeconds, and ranges
 * with their numbers as strings. It also checks what partial input reads back as, and that
 * anything other than the four exact names throws std::invalid_argument, whether it is being read
 * or written.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "message/message_seq_num_range_json.h"
#include "message/subscription_options_json.h"
#include "support/json_form.h"
#include "system/util/json_text.h"

namespace vexa::message {
namespace {

using vexa::test::expectJsonForm;
using vexa::test::expectJsonReadsAs;
using vexa::test::expectJsonRejected;

TEST(SubscriptionOptionsJsonTest, Forms) {
    expectJsonForm(at_most_once, R"("at_most_once")");
    expectJsonForm(at_least_once, R"("at_least_once")");
    expectJsonForm(exact_once, R"("exact_once")");
    expectJsonForm(resumable_mode, R"("resumable_mode")");
    expectJsonForm(SubscriptionOptions{exact_once, 5},
                   R"({"qos":"exact_once","timeoutInSeconds":5})");
    expectJsonForm(SubscriptionOptions{}, R"({"qos":"at_most_once","timeoutInSeconds":30})");
    // Range numbers are written as strings, so a value past the 32-bit range such as 5000000000
    // comes back with every digit.
    expectJsonForm(message_seq_num_range_t{-1, -1}, R"({"first":"-1","last":"-1"})");
    expectJsonForm(message_seq_num_range_t{1, 5000000000}, R"({"first":"1","last":"5000000000"})");

    // A missing timeoutInSeconds reads as 0, not the 30 that a default-built SubscriptionOptions
    // writes.
    expectJsonReadsAs<SubscriptionOptions>(R"({"qos":"at_least_once"})",
                                           R"({"qos":"at_least_once","timeoutInSeconds":0})");
    expectJsonReadsAs<message_seq_num_range_t>("{}", R"({"first":"0","last":"0"})");
}

TEST(SubscriptionOptionsJsonTest, OnlyTheFourExactNamesAreQualitiesOfService) {
    // Wrong case, a missing qos, a number and null all fail with the same message.
    for (const char* text : {R"({"qos":"AT_MOST_ONCE"})", "{}", R"({"qos":1})", "null"}) {
        expectJsonRejected<SubscriptionOptions, std::invalid_argument>(text,
                                                                       "Invalid argument for qos");
    }
    using system::serialization::json::Serializer;
    // Casting a value outside the four enumerators makes serialization throw instead of writing a
    // name.
    EXPECT_THROW(Serializer<SubscriptionQos>::serialize(static_cast<SubscriptionQos>(4)),
                 std::invalid_argument);
    EXPECT_THROW(Serializer<SubscriptionQos>::serialize(static_cast<SubscriptionQos>(-1)),
                 std::invalid_argument);
}

}  // namespace
}  // namespace vexa::message
