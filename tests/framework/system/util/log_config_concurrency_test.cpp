#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "support/json_form.h"
#include "system/serialization/diagnosis_log_data_json.h"
#include "system/util/diagnosis_manager.h"
#include "system/util/json_text.h"
#include "system/util/log.h"
#include "system/util/log_config.h"
#include "system/util/log_manager.h"

namespace vexa::system::util {
namespace {

// Applying a configuration makes publishers, which register with the diagnosis manager, while
// the diagnosis manager logs as it serves commands. Taken in opposite orders, the two locks would
// deadlock; this runs both sides against each other on the default manager.
TEST(LogConfigConcurrencyTest, ConfiguringWhileTheDiagnosisManagerLogsNeverDeadlocks) {
    const auto manager = LogManager::defaultManager();
    LogConfig config;
    config.console.logLevel = fatal;  // the log lines below need a taker, not a screen
    config.console.includeLogSources = {"vexa.system.util.DiagnosisManager.none"};
    constexpr int kIterations = 3000;
    std::atomic<bool> configuring{true};

    std::future<void> diagnosisSide = std::async(std::launch::async, [&] {
        const auto diagnosis = DiagnosisManager::sharedManager();
        const Json::Value subscribe = test::jsonOf(
            R"({"topic":"log_config_concurrency/log_message","options":{"qos":"at_most_once"}})");
        while (configuring) {
            diagnosis->registerTopic<diagnosis::LogData>("log_config_concurrency/other");
            const Json::Value reply = diagnosis->handleCommand("topic/subscribe", subscribe);
            diagnosis->handleCommand(
                "subscription/unsubscribe",
                test::jsonOf(R"({"subscriptionId":)" +
                             std::to_string(reply["response"]["subscriptionId"].asInt()) + "}"));
            info_out("vexa.test.log_config_concurrency", "logging while configuring");
        }
    });
    std::future<void> configSide = std::async(std::launch::async, [&] {
        for (int i = 0; i < kIterations; ++i) {
            manager->configWith(config, "log_config_concurrency");
            manager->updateDiagnosisPublisherAppenders({}, {}, "log_config_concurrency");
        }
        configuring = false;
    });
    if (configSide.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        // The threads cannot be joined: end the process rather than hang the run.
        std::cerr << "deadlock between log configuration and the diagnosis manager\n";
        std::abort();
    }
    diagnosisSide.get();
    configSide.get();
    manager->configWith(LogConfig(), "");
    manager->clearAppenders();
}

}  // namespace
}  // namespace vexa::system::util
