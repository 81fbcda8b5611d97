#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "message/message_seq_num_range_json.h"
#include "message/subscription_options_json.h"
#include "system/serialization/json_text.h"

namespace vexa::message {
namespace {

using system::serialization::json::Serializer;

Json::Value parse_json(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(
        system::serialization::json::parse_text(text.data(), text.data() + text.size(), value))
        << text;
    return value;
}

std::string compact(const Json::Value& value) {
    return system::serialization::json::to_compact_text(value);
}

// The value is written as the text, and the text read and written again gives the text.
template <typename T>
void expect_json_form(const T& value, const std::string& text) {
    const std::string expected = compact(parse_json(text));
    EXPECT_EQ(compact(Serializer<T>::serialize(value)), expected);
    EXPECT_EQ(compact(Serializer<T>::serialize(Serializer<T>::deserialize(parse_json(text)))),
              expected);
}

TEST(SubscriptionOptionsJsonTest, Forms) {
    expect_json_form(at_most_once, R"("at_most_once")");
    expect_json_form(at_least_once, R"("at_least_once")");
    expect_json_form(exact_once, R"("exact_once")");
    expect_json_form(resumable_mode, R"("resumable_mode")");
    expect_json_form(SubscriptionOptions{exact_once, 5},
                     R"({"qos":"exact_once","timeoutInSeconds":5})");
    expect_json_form(SubscriptionOptions{}, R"({"qos":"at_most_once","timeoutInSeconds":30})");
    expect_json_form(message_seq_num_range_t{-1, -1}, R"({"first":"-1","last":"-1"})");
    expect_json_form(message_seq_num_range_t{1, 5000000000},
                     R"({"first":"1","last":"5000000000"})");
}

TEST(SubscriptionOptionsJsonTest, MissingMembersAndInvalidQos) {
    EXPECT_EQ(
        Serializer<SubscriptionOptions>::deserialize(parse_json(R"({"qos":"at_least_once"})")),
        (SubscriptionOptions{at_least_once, 0}));
    EXPECT_EQ(Serializer<message_seq_num_range_t>::deserialize(parse_json("{}")),
              (message_seq_num_range_t{0, 0}));
    for (const char* text : {R"({"qos":"AT_MOST_ONCE"})", "{}", R"({"qos":1})", "null"}) {
        try {
            Serializer<SubscriptionOptions>::deserialize(parse_json(text));
            ADD_FAILURE() << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Invalid argument for qos") << text;
        }
    }
    EXPECT_THROW(Serializer<SubscriptionQos>::serialize(static_cast<SubscriptionQos>(4)),
                 std::invalid_argument);
    EXPECT_THROW(Serializer<SubscriptionQos>::serialize(static_cast<SubscriptionQos>(-1)),
                 std::invalid_argument);
}

}  // namespace
}  // namespace vexa::message
