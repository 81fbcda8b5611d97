/*
 * Tests the parts under each context service: dotted type names, BaseService's start and stop
 * status machine and its log lines, the id used as log source, the lock on provided types while
 * running, and SteadyTimeProvider's clock. Each BaseService test drives a TestService directly,
 * without a context, and reads its Journal of hook calls and a LogCapture bound to the service's
 * source name.
 */
#include "context/base_service.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/type_name.h"
#include "framework/context/test_services.h"
#include "support/log_capture.h"
#include "system/util/steady_time_provider.h"

// Declared outside every namespace, so its name has no dotted prefix.
struct GlobalScopeType {};

namespace vexa::context {
namespace {

using test::Journal;
using test::kTestServiceType;
using test::make_service;
using test::TestService;

TEST(TypeNameTest, DemangledWithDots) {
    // Namespaces become dot-separated prefixes, while a builtin such as int keeps its plain name.
    EXPECT_EQ(to_string(typeid(GlobalScopeType)), "GlobalScopeType");
    EXPECT_EQ(to_string(typeid(system::util::SteadyTimeProvider)),
              "vexa.system.util.SteadyTimeProvider");
    EXPECT_EQ(to_string(typeid(TestService)), kTestServiceType);
    EXPECT_EQ(to_string(typeid(int)), "int");
}

TEST(BaseServiceTest, StartsAndStopsOnceThroughItsStatusMachine) {
    Journal journal;
    vexa::test::LogCapture capture({kTestServiceType});
    auto service = make_service(journal, "");
    EXPECT_EQ(service->getStatus(), ServiceStatusStopped);
    EXPECT_EQ(service->getId(), "");
    EXPECT_EQ(service->getType(), kTestServiceType);

    // Stopping a stopped service and starting a running one both succeed without a hook call, so
    // the journal ends with one start and one stop.
    EXPECT_TRUE(service->stop());
    EXPECT_TRUE(service->start());
    EXPECT_TRUE(service->start());
    EXPECT_EQ(service->getStatus(), ServiceStatusRunning);
    EXPECT_TRUE(service->stop());
    EXPECT_EQ(service->getStatus(), ServiceStatusStopped);
    // The empty name makes the journal lines "start " and "stop " with a trailing space.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"start ", "stop "}));
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{
                                      "Starting up service...", "Successfully start service",
                                      "Shuting down service...", "Successfully stopped service"}));
}

TEST(BaseServiceTest, AFailingHookLeavesThePreviousStatus) {
    Journal journal;
    // The source is the type name, "#", and the id "flaky".
    vexa::test::LogCapture capture({kTestServiceType + "#flaky"});
    auto service = make_service(journal, "flaky");
    service->startHook = [] { return false; };
    // A false start hook makes start return false and leaves the status Stopped.
    EXPECT_FALSE(service->start());
    EXPECT_EQ(service->getStatus(), ServiceStatusStopped);
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{"Starting up service...", "Failed to start service"}));

    service->startHook = [] { return true; };
    service->stopHook = [] { return false; };
    ASSERT_TRUE(service->start());
    EXPECT_FALSE(service->stop());
    EXPECT_EQ(service->getStatus(), ServiceStatusRunning);
    EXPECT_EQ(capture.messages().back(), "Failed to stop service");

    // A hook that throws passes its exception on and does not leave the service half-way.
    service->stopHook = []() -> bool { throw std::runtime_error("stop hook"); };
    EXPECT_THROW(service->stop(), std::runtime_error);
    // After the throw, the status is still Running, so a later stop with a succeeding hook goes
    // through.
    EXPECT_EQ(service->getStatus(), ServiceStatusRunning);
    service->stopHook = [] { return true; };
    EXPECT_TRUE(service->stop());
    service->startHook = []() -> bool { throw std::runtime_error("start hook"); };
    EXPECT_THROW(service->start(), std::runtime_error);
    // A throwing start hook likewise leaves the service Stopped.
    EXPECT_EQ(service->getStatus(), ServiceStatusStopped);
}

TEST(BaseServiceTest, TheIdNamesTheLogSource) {
    Journal journal;
    vexa::test::LogCapture capture(
        {"vexa.system.util.SteadyTimeProvider#0", "vexa.system.util.SteadyTimeProvider#main"});
    system::util::SteadyTimeProvider provider;
    const struct {
        const char* id;
        const char* source;
    } cases[] = {
        {"vexa.system.util.SteadyTimeProvider#0", "vexa.system.util.SteadyTimeProvider#0"},
        {"main", "vexa.system.util.SteadyTimeProvider#main"},
    };
    for (const auto& c : cases) {
        provider.setId(c.id);
        EXPECT_EQ(provider.getId(), c.id);
        provider.start();
        provider.stop();
        const auto records = capture.records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.front().source, c.source);
    }
}

TEST(BaseServiceTest, ProvidedTypesAreFixedWhileRunning) {
    Journal journal;
    auto service = make_service(journal, "s");
    service->provides<test::IA>();
    ASSERT_TRUE(service->start());
    try {
        // Adding a provided type while Running throws, and the list keeps only IA.
        service->provides<test::IB>();
        ADD_FAILURE() << "added a provided type while running";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Provides can only be modifed at stopped status");
    }
    EXPECT_EQ(service->getProvides(), std::vector<std::type_index>{typeid(test::IA)});
}

TEST(SteadyTimeProviderTest, MeasuresFromItsLastStart) {
    system::util::SteadyTimeProvider provider;
    EXPECT_EQ(provider.getProvides(),
              std::vector<std::type_index>{typeid(system::util::ITimeProvider)});
    ASSERT_TRUE(provider.start());
    system::util::ITimeProvider& clock = provider;
    // Times count from the start call, so right after it the clock reads under one second.
    EXPECT_LT(clock.getTimeInMs(), 1000);
    clock.sleepForMs(50);
    const int64_t ms = clock.getTimeInMs();
    const int64_t us = clock.getTimeInUs();
    // After a 50 ms sleep, at least 50 ms have passed.
    EXPECT_GE(ms, 50);
    // us is read after ms, so it is at least ms*1000. The upper bound allows one second of slack:
    // ms=50 accepts us from 50000 up to 1049999.
    EXPECT_GE(us, ms * 1000);
    EXPECT_LT(us, (ms + 1000) * 1000);
}

}  // namespace
}  // namespace vexa::context
