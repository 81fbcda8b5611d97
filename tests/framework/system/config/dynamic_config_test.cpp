/*
 * Tests DynamicConfig receivers registered with the default DynamicDispatch. Each receiver parses
 * the node at its colon-separated path into DispatchTestConfig and reports it through its hook.
 * The dispatcher reaches every registered receiver, and both clear() and a receiver's destruction
 * stop delivery. The fixture clears the shared default dispatcher after each test, so no handler
 * outlives its test.
 */
#include "system/config/dynamic_config.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "framework/system/config/dispatch_test_config.h"
#include "support/json_form.h"
#include "support/log_capture.h"

namespace vexa::system::config {

namespace {

using vexa::test::jsonOf;
using vexa::test::LogCapture;

// Records what its hook received.
class DispatchTestReceiver : public DynamicConfig<DispatchTestConfig> {
public:
    // Registers in the constructor body, once the base is built, and unregisters in the destructor
    // so no later dispatch reaches it.
    explicit DispatchTestReceiver(const std::string& path) : DynamicConfig(path) {
        registerForUpdates();
    }
    ~DispatchTestReceiver() override { unregister(); }

    bool onDynamicConfigUpdated(const DispatchTestConfig& options) override {
        reported.push_back(options);
        return true;
    }

    std::vector<DispatchTestConfig> reported;
};

class DynamicConfigTest : public testing::Test {
protected:
    void TearDown() override { DynamicDispatch::defaultDispatch()->clear(); }
};

// Paths are split on ':', and "" takes the whole document. "a:" reaches the child with the empty
// key; "a::" does not. A missing path, a number or null at the path, or a failed parse reaches no
// hook and leaves age at -1.
TEST_F(DynamicConfigTest, EachReceiverParsesTheNodeAtItsPath) {
    struct Row {
        const char* document;
        const char* path;
        bool reached;
        int age;
        const char* name;
    };
    const std::vector<Row> rows = {
        {R"({"value": {"age":10, "name": "kestova"}})", "value", true, 10, "kestova"},
        {R"({"value":{"body": {"age":10}}})", "value:body", true, 10, ""},
        {R"({"name": "kestova"})", "", true, -1, "kestova"},
        {R"({"value":{"body": {"age":10}}})", "body", false, -1, ""},
        {R"({"value": 5})", "value:body", false, -1, ""},
        {R"({"value": null})", "value", false, -1, ""},
        {R"({"action": "null"})", "", true, -1, ""},
        {"{}", "", true, -1, ""},
        {R"({"a": {"": {"age": "3"}}})", "a::", false, -1, ""},
        {R"({"a": {"": {"age": "3"}}})", "a:", true, 3, ""},
        // A parse failure leaves the options and skips the hook.
        {R"({"age": "ten"})", "", false, -1, ""},
        {R"({"name": 7})", "", false, -1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.document) + " at \"" + row.path + "\"");
        // A fresh receiver for each row, so options start at their defaults.
        DispatchTestReceiver receiver(row.path);
        // Dispatches the document to this receiver alone; the returned value must match whether
        // its hook ran.
        EXPECT_EQ(row.reached, receiver.dispatch(jsonOf(row.document)));
        EXPECT_EQ(row.reached ? 1u : 0u, receiver.reported.size());
        EXPECT_EQ(row.age, receiver.options.age);
        EXPECT_EQ(row.name, receiver.options.name);
    }
}

// The second update carries only age, yet the name stays "kestova" in both the options and the
// second report, because the parser reads "name" only if present.
TEST_F(DynamicConfigTest, DispatcherReachesEveryReceiverAndKeepsFieldsAnUpdateLeavesOut) {
    LogCapture log({"vexa.system.config.DynamicConfig"});
    DispatchTestReceiver first("value");
    DispatchTestReceiver second("other");
    ASSERT_TRUE(DynamicDispatch::defaultDispatch()->dispatch(
        jsonOf(R"({"value": {"age":10, "name": "kestova"}, "other": {"age": 1}})")));
    ASSERT_TRUE(DynamicDispatch::defaultDispatch()->dispatch(jsonOf(R"({"value": {"age":11}})")));

    ASSERT_EQ(2u, first.reported.size());
    EXPECT_EQ(11, first.options.age);
    EXPECT_EQ("kestova", first.options.name);
    EXPECT_EQ("kestova", first.reported[1].name);
    ASSERT_EQ(1u, second.reported.size());
    EXPECT_EQ(1, second.options.age);

    const std::vector<std::string> lines = log.messages();
    // Each dispatch logs two lines, a start and its cost in microseconds, so two dispatches give
    // four.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("config updated, dispatching...", lines[0]);
    EXPECT_EQ(0u, lines[1].rfind("dispatch done. cost: ", 0)) << lines[1];
    EXPECT_EQ("us.", lines[1].substr(lines[1].size() - 3));
}

TEST_F(DynamicConfigTest, ClearAndDestructionBothStopDelivery) {
    const boost::shared_ptr<DynamicDispatch> dispatch = DynamicDispatch::defaultDispatch();
    EXPECT_EQ(dispatch, DynamicDispatch::defaultDispatch());
    int plainCalls = 0;
    // A plain handler receives the whole document and counts its calls.
    dispatch->registeHandler([&plainCalls](const Json::Value&) { ++plainCalls; });
    {
        // A receiver that goes without clear() must not be reached afterwards (the address
        // sanitizer build turns a late call into a failure).
        DispatchTestReceiver gone("value");
    }
    DispatchTestReceiver kept("value");
    EXPECT_TRUE(dispatch->dispatch(jsonOf(R"({"value": {"age": 4}})")));
    EXPECT_EQ(1, plainCalls);
    EXPECT_EQ(1u, kept.reported.size());

    // After clear() neither the plain handler nor `kept` is reached, yet the dispatch still
    // returns true and logs its two lines.
    dispatch->clear();
    LogCapture log({"vexa.system.config.DynamicConfig"});
    EXPECT_TRUE(dispatch->dispatch(jsonOf(R"({"value": {"age": 5}})")));
    EXPECT_EQ(1, plainCalls);
    EXPECT_EQ(1u, kept.reported.size());
    EXPECT_EQ(2u, log.messages().size());
}

}  // namespace
}  // namespace vexa::system::config
