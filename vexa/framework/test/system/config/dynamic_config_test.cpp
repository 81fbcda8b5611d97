// Configuration updates handed to the process-wide dispatcher reach a registered receiver at its
// path, merged into what it received before.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include "system/config/config_parser.h"
#include "system/config/dynamic_config.h"
#include "system/util/units.h"

namespace vexa::system::config {
namespace test {

// A receiver's options: an age (a number, or a text with units) and a name.
struct Config {
    int age = -1;
    std::string name;
};

}  // namespace test

template <>
struct ConfigParser<test::Config> {
    static bool parse(const Json::Value& node, test::Config& out) {
        if (!node.isNull() && !node.isObject()) {
            configError(node, "Failed to parse child `%s': config node is not a JSON object",
                        "age");
            return configError(node, "Field: %s", "age");
        }
        if (node.isMember("age")) {
            const Json::Value& age = node["age"];
            if (age.isString()) {
                if (!util::try_parse_with_unit<int>(age.asString(), out.age)) {
                    configError(age,
                                "Failed to parse numberic value: string cannot be parsed with "
                                "uom subsystem");
                    return configError(node, "Field: %s", "age");
                }
            } else if (age.isNumeric() && age.isConvertibleTo(Json::intValue)) {
                out.age = age.asInt();
            } else {
                // Out of range counts as no number: reading it would throw.
                configError(age, "Failed to parse numberic value: config node is not a number");
                return configError(node, "Field: %s", "age");
            }
        }
        if (!parseChildConfigIfExist<std::string>(node, "name", out.name)) {
            return configError(node, "Field: %s", "name");
        }
        return true;
    }
};

namespace test {
namespace {

// Keeps what its hook was given in an `options` of its own, which hides the base's published
// options: the checks see an update only when the hook was called.
class Receiver : public DynamicConfig<Config> {
public:
    explicit Receiver(std::string path) : DynamicConfig<Config>(std::move(path)) {
        options.age = -1;
        options.name.clear();
        registerForUpdates();
    }
    ~Receiver() override { unregister(); }

    bool onDynamicConfigUpdated(const Config& config) override {
        options.age = config.age;
        options.name = config.name;
        std::printf("name: %s age: %d\n", config.name.c_str(), config.age);
        return true;
    }

    Config options;
};

// Clears the default dispatcher when it goes, however the case leaves its step.
struct DynamicDispatchClearer {
    DynamicDispatchClearer() = default;
    DynamicDispatchClearer(const DynamicDispatchClearer&) = delete;
    DynamicDispatchClearer& operator=(const DynamicDispatchClearer&) = delete;
    ~DynamicDispatchClearer() { DynamicDispatch::defaultDispatch()->clear(); }
};

}  // namespace

TEST(DynamicDispatch, dispatch) {
    {
        DynamicDispatchClearer clearer;
        Json::Reader reader;
        Json::Value value;
        if (reader.parse(R"({"value": {"age":10, "name": "kestova"} })", value, true)) {
            Receiver receiver("value");
            DynamicDispatch::defaultDispatch()->dispatch(value);
            ASSERT_EQ(receiver.options.age, 10);
            ASSERT_EQ(receiver.options.name, std::string("kestova"));
        }
    }
    {
        // Two names descend two levels.
        DynamicDispatchClearer clearer;
        Json::Reader reader;
        Json::Value value;
        if (reader.parse(R"({"value":{"body": {"age":10} } })", value, true)) {
            Receiver receiver("value:body");
            DynamicDispatch::defaultDispatch()->dispatch(value);
            ASSERT_EQ(receiver.options.age, 10);
        }
    }
    {
        // An empty path takes the root.
        DynamicDispatchClearer clearer;
        Json::Reader reader;
        Json::Value value;
        if (reader.parse(R"({"name": "kestova"})", value, true)) {
            Receiver receiver("");
            DynamicDispatch::defaultDispatch()->dispatch(value);
            ASSERT_EQ(receiver.options.name, std::string("kestova"));
        }
    }
    {
        // A path that names no member: no update.
        DynamicDispatchClearer clearer;
        Json::Reader reader;
        Json::Value value;
        if (reader.parse(R"({"value":{"body": {"age":10} } })", value, true)) {
            Receiver receiver("body");
            DynamicDispatch::defaultDispatch()->dispatch(value);
            ASSERT_EQ(receiver.options.age, -1);
            ASSERT_EQ(receiver.options.name, std::string(""));
        }
    }
    {
        // Neither field: the defaults are reported.
        DynamicDispatchClearer clearer;
        Json::Reader reader;
        Json::Value value;
        if (reader.parse(R"({"action": "null"})", value, true)) {
            Receiver receiver("");
            DynamicDispatch::defaultDispatch()->dispatch(value);
            ASSERT_EQ(receiver.options.age, -1);
            ASSERT_EQ(receiver.options.name, std::string(""));
        }
    }
    {
        DynamicDispatchClearer clearer;
        Json::Reader reader;
        Json::Value value;
        if (reader.parse("{}", value, true)) {
            Receiver receiver("");
            DynamicDispatch::defaultDispatch()->dispatch(value);
            ASSERT_EQ(receiver.options.age, -1);
            ASSERT_EQ(receiver.options.name, std::string(""));
        }
    }
    {
        // One receiver across two updates: a field the second leaves out keeps its value.
        Receiver receiver("value");
        DynamicDispatchClearer clearer;
        {
            Json::Reader reader;
            Json::Value value;
            if (reader.parse(R"({"value": {"age":10, "name": "kestova"} })", value, true)) {
                DynamicDispatch::defaultDispatch()->dispatch(value);
                ASSERT_EQ(receiver.options.age, 10);
                ASSERT_EQ(receiver.options.name, std::string("kestova"));
            }
        }
        {
            Json::Reader reader;
            Json::Value value;
            if (reader.parse(R"({"value": {"age":11} })", value, true)) {
                DynamicDispatch::defaultDispatch()->dispatch(value);
                ASSERT_EQ(receiver.options.age, 11);
                ASSERT_EQ(receiver.options.name, std::string("kestova"));
            }
        }
    }
}

}  // namespace test
}  // namespace vexa::system::config
