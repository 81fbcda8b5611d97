/*
 * Runs three threads against one ApplicationContext holding a chain (top needs IB from middle,
 * middle needs IC from base), then replays the shared Journal to check the order of hook calls.
 * One thread starts top, one stops base, and one draws the dot graph, reads the registry and
 * starts everything. After each call, every thread samples all three statuses through look. The
 * journal is replayed only after every future is joined, so it holds the full interleaved history.
 */
#include <atomic>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/application_context.h"
#include "framework/context/test_services.h"

namespace vexa::context {
namespace {

using test::IB;
using test::IC;
using test::Journal;
using test::make_service;

// Threads start and stop parts of a chain, read the registry and draw the graph at once: no
// thread sees a service half-way, and the journal shows every service started after the one it
// depends on and stopped before it.
TEST(ApplicationContextConcurrencyTest, StartsAndStopsFromManyThreadsKeepTheOrder) {
    Journal journal;
    ApplicationContext context;
    auto top = make_service(journal, "top");
    top->dependsOn<IB>();
    auto middle = make_service(journal, "middle");
    middle->provides<IB>().dependsOn<IC>();
    auto base = make_service(journal, "base");
    base->provides<IC>();
    context.addService(top).addService(middle).addService(base);

    constexpr int kIterations = 300;
    // Counts each sampled status that is neither Running nor Stopped; it is atomic because all
    // three threads add to it.
    std::atomic<int> halfWay{0};
    auto look = [&] {
        for (const auto& service : {top, middle, base}) {
            const ServiceStatus status = service->getStatus();
            // The bool adds 0 or 1, so each half-way status seen raises the count by one.
            halfWay += status != ServiceStatusRunning && status != ServiceStatusStopped;
        }
    };
    std::vector<std::future<void>> workers;
    workers.push_back(std::async(std::launch::async, [&] {
        for (int i = 0; i < kIterations; ++i) {
            EXPECT_TRUE(context.startService("top"));
            look();
        }
    }));
    workers.push_back(std::async(std::launch::async, [&] {
        for (int i = 0; i < kIterations; ++i) {
            // Stopping base must first stop middle and top, so this thread competes with the other
            // two over the whole chain.
            EXPECT_TRUE(context.stopService(base));
            look();
        }
    }));
    workers.push_back(std::async(std::launch::async, [&] {
        for (int i = 0; i < kIterations; ++i) {
            EXPECT_FALSE(context.generateDotGraph().empty());
            // No thread adds or removes services, so the registry keeps exactly the three added
            // before the threads started.
            EXPECT_EQ(context.getServices().size(), 3u);
            EXPECT_TRUE(context.startServices());
            look();
        }
    }));
    for (auto& worker : workers) {
        // get waits for the worker and rethrows anything it threw, so the replay below runs on a
        // finished journal.
        worker.get();
    }
    EXPECT_EQ(halfWay, 0);

    // Maps each dependant to its provider; base has no entry because it needs nothing.
    const std::map<std::string, std::string> providerOf = {{"top", "middle"}, {"middle", "base"}};
    std::set<std::string> running;
    for (const std::string& line : journal.take()) {
        // Lines are "start name" or "stop name", so the name is everything after the first space.
        const std::string name = line.substr(line.find(' ') + 1);
        // rfind at position 0 tests the prefix: "start top" matches, "stop top" does not.
        if (line.rfind("start ", 0) == 0) {
            const auto provider = providerOf.find(name);
            ASSERT_TRUE(provider == providerOf.end() || running.count(provider->second)) << line;
            running.insert(name);
        } else {
            // A stop of name is valid only while nothing that needs name is running; for example,
            // "stop base" fails while middle is in the running set.
            for (const auto& dependency : providerOf) {
                ASSERT_FALSE(dependency.second == name && running.count(dependency.first)) << line;
            }
            running.erase(name);
        }
    }
}

}  // namespace
}  // namespace vexa::context
