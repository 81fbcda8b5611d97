/*
 * Single-threaded tests of ApplicationContext: id numbering, duplicate refusal, start and stop
 * order across chains, diamonds and loops, missing providers, removal, failing hooks, lookup by
 * type, and the dot graph. Each test builds TestServices through the fixture's add, registers them
 * with registerAll, and compares the Journal of hook calls and the log lines from the context's
 * own source against exact sequences. journal_ and capture_ are emptied at chosen points, so each
 * check sees only what the step under test produced.
 */
#include "context/application_context.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/type_name.h"
#include "framework/context/test_services.h"
#include "support/log_capture.h"
#include "system/util/steady_time_provider.h"

namespace vexa::context {
namespace {

using test::IA;
using test::IB;
using test::IC;
using test::ID;
using test::INobody;
using test::Journal;
using test::kTestServiceType;
using test::make_service;
using test::TestService;
using Strings = std::vector<std::string>;

// The message of the std::runtime_error that `operation` throws ("" when it throws none).
template <typename Operation>
std::string error_of(Operation operation) {
    try {
        // Only std::runtime_error is caught; any other exception leaves the helper and fails the
        // test.
        operation();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    // An empty result means the operation returned normally, so a test expecting a message fails,
    // showing an empty actual value.
    return "";
}

// Fixture whose services_ list keeps creation order, so registerAll registers services in the
// order the test added them.
class ApplicationContextTest : public ::testing::Test {
protected:
    // A service with the given id, registered.
    boost::shared_ptr<TestService> add(const std::string& id) {
        auto service = make_service(journal_, id);
        services_.push_back(service);
        return service;
    }
    // Registers only services made through add; ones built with make_service directly stay
    // unregistered.
    void registerAll() {
        for (const auto& service : services_) {
            context_.addService(service);
        }
    }
    // "user" depends on the IB that "base" provides; both registered and started.
    void startUserOfBase() {
        user_ = add("user");
        user_->dependsOn<IB>();
        base_ = add("base");
        base_->provides<IB>();
        registerAll();
        ASSERT_TRUE(context_.startService(user_));
        // Drops the setup's start lines and logs, so each test sees only what its own calls
        // produce.
        journal_.take();
        capture_.clear();
    }

    Journal journal_;
    // Captures only records from the context's own source, so the services' own start and stop
    // messages stay out of messages().
    vexa::test::LogCapture capture_{{"vexa.context.ApplicationContext"}};
    std::vector<boost::shared_ptr<TestService>> services_;
    boost::shared_ptr<TestService> user_;
    boost::shared_ptr<TestService> base_;
    // Declared last, so it is destroyed first, while the journal and the services it still stops
    // exist.
    ApplicationContext context_;
};

// With an empty id, the context names a service after its type, "#", and the lowest unused number.
// first gets #0 and second gets #1. Once first is removed, #0 is free, so third takes it while
// second keeps #1.
TEST_F(ApplicationContextTest, UnnamedServicesGetTheFirstFreeNumber) {
    auto first = make_service(journal_, "");
    auto second = make_service(journal_, "");
    context_.addService(first).addService(second);
    EXPECT_EQ(first->getId(), kTestServiceType + "#0");
    EXPECT_EQ(second->getId(), kTestServiceType + "#1");
    context_.removeService(first);
    auto third = make_service(journal_, "");
    context_.addService(third);
    EXPECT_EQ(third->getId(), kTestServiceType + "#0");
    EXPECT_EQ(context_.getService(kTestServiceType + "#1"), second);
    // Each Adding line already shows the assigned id.
    EXPECT_EQ(
        capture_.messages(),
        (Strings{"Adding service " + kTestServiceType + "#0 of type " + kTestServiceType + "...",
                 "Adding service " + kTestServiceType + "#1 of type " + kTestServiceType + "...",
                 "Removing service " + kTestServiceType + "#0 of type " + kTestServiceType + "...",
                 "Adding service " + kTestServiceType + "#0 of type " + kTestServiceType + "..."}));
}

TEST_F(ApplicationContextTest, AServiceIsRegisteredOnce) {
    auto service = add("s");
    auto sameId = make_service(journal_, "s");
    registerAll();
    capture_.clear();
    // Adding the same object again throws "duplicate service id" and logs both that it is
    // registered and that its id repeats. A different object with the same id "s" gets the same
    // error, and neither attempt changes the registry.
    EXPECT_EQ(error_of([&] { context_.addService(service); }), "duplicate service id");
    EXPECT_EQ(capture_.messages(),
              (Strings{"Adding service s of type " + kTestServiceType + "...",
                       "Service already registered", "Service id duplication"}));
    EXPECT_EQ(error_of([&] { context_.addService(sameId); }), "duplicate service id");
    EXPECT_EQ(context_.getServices(), std::vector<ApplicationContext::ServicePtr>{service});
}

TEST_F(ApplicationContextTest, AChainStartsFromItsEndAndStopsFromItsStart) {
    auto a = add("a");
    a->dependsOn<IB>();
    auto b = add("b");
    b->provides<IB>().dependsOn<IC>();
    auto c = add("c");
    c->provides<IC>();
    registerAll();

    // Starting a resolves its dependencies down the chain, so the hooks run from c upward.
    EXPECT_TRUE(context_.startService("a"));
    EXPECT_EQ(journal_.take(), (Strings{"start c", "start b", "start a"}));
    // Each resolved dependency holds the provider object itself.
    EXPECT_EQ(a->getDependencies()[0]->getService(), b);

    // Stopping c stops everything that needs it first: a, then b, then c.
    EXPECT_TRUE(context_.stopService("c"));
    EXPECT_EQ(journal_.take(), (Strings{"stop a", "stop b", "stop c"}));
    // Stopping clears the resolved provider from each dependency.
    EXPECT_FALSE(a->getDependencies()[0]->getService());
    EXPECT_FALSE(b->getDependencies()[0]->getService());
}

TEST_F(ApplicationContextTest, ADiamondStartsEachServiceOnceInLayers) {
    auto a = add("a");
    a->dependsOn<IB>().dependsOn<IC>();
    auto b = add("b");
    b->provides<IB>().dependsOn<ID>();
    auto c = add("c");
    c->provides<IC>().dependsOn<ID>();
    auto d = add("d");
    d->provides<ID>();
    registerAll();

    EXPECT_TRUE(context_.startServices());
    // d, the shared base, starts once, then b and c, then a; stopServices runs exactly the
    // reverse.
    EXPECT_EQ(journal_.take(), (Strings{"start d", "start b", "start c", "start a"}));
    context_.stopServices();
    EXPECT_EQ(journal_.take(), (Strings{"stop a", "stop c", "stop b", "stop d"}));

    EXPECT_TRUE(context_.startService(a));
    EXPECT_EQ(journal_.take(), (Strings{"start d", "start b", "start c", "start a"}));
    // Stopping the shared base stops everything above it first.
    EXPECT_TRUE(context_.stopService(d));
    // Only the first and last stop are pinned; the order of b and c between them is not checked.
    const Strings stopped = journal_.take();
    ASSERT_EQ(stopped.size(), 4u);
    EXPECT_EQ(stopped.front(), "stop a");
    EXPECT_EQ(stopped.back(), "stop d");
}

TEST_F(ApplicationContextTest, ALoopIsReportedAndNothingStarts) {
    auto a = add("a");
    a->provides<IA>().dependsOn<IB>();
    auto b = add("b");
    b->provides<IB>().dependsOn<IA>();
    registerAll();
    capture_.clear();
    // Each service of the loop is listed with its type, followed by a line giving the dependency's
    // name (here "needs" plus the raw typeid name) and its type.
    const std::string loopReport[] = {
        "service dependencies form a loop:",
        "  a (" + kTestServiceType + ")",
        std::string("    -> needs ") + typeid(IB).name() + ": " + typeid(IB).name() + " ",
        "  b (" + kTestServiceType + ")",
        std::string("    -> needs ") + typeid(IA).name() + ": " + typeid(IA).name() + " ",
    };

    EXPECT_FALSE(context_.startServices());
    EXPECT_EQ(capture_.messages(), Strings(std::begin(loopReport), std::end(loopReport)));
    // Starting one service of the loop reports the loop instead of recursing along it.
    EXPECT_FALSE(context_.startService("a"));
    const Strings messages = capture_.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "service dependencies form a loop:");
    // Starting the providers of IB runs into the same loop; the empty journal shows no hook ran in
    // any of these attempts.
    EXPECT_FALSE(context_.startServices(typeid(IB)));
    EXPECT_TRUE(journal_.take().empty());

    // Started from outside, the loop still stops without endless recursion.
    ASSERT_TRUE(a->start() && b->start());
    EXPECT_TRUE(context_.stopService(a));
    // The journal holds the two direct starts; stopping a stops its dependant b first and ends
    // with a, without circling back.
    EXPECT_EQ(journal_.take(), (Strings{"start a", "start b", "stop b", "stop a"}));
}

TEST_F(ApplicationContextTest, MissingProvidersStopOnlyMandatoryDependencies) {
    auto needy = add("needy");
    needy->dependsOn<INobody>();
    auto relaxed = add("relaxed");
    relaxed->dependsOn<INobody>(true);
    registerAll();
    capture_.clear();
    // The mandatory dependency has no provider, so the start fails and logs the unresolved type.
    EXPECT_FALSE(context_.startService(needy));
    EXPECT_EQ(capture_.messages(),
              (Strings{"Cannot resolve dependency of type vexa.context.test.INobody for service "
                       "needy's dependency 'needs " +
                       std::string(typeid(INobody).name()) + "'"}));
    // The optional dependency is left unresolved, so relaxed starts alone.
    EXPECT_TRUE(context_.startService(relaxed));
    EXPECT_EQ(journal_.take(), (Strings{"start relaxed"}));
    // startServices still fails, because it includes needy.
    EXPECT_FALSE(context_.startServices());
}

TEST_F(ApplicationContextTest, RemovingAServiceStopsItsDependantsFirst) {
    startUserOfBase();

    // Removing a running provider stops its dependant user before base, and afterwards nothing
    // provides IB.
    context_.removeService(base_);
    EXPECT_EQ(journal_.take(), (Strings{"stop user", "stop base"}));
    EXPECT_FALSE(context_.getService(typeid(IB)));
    EXPECT_EQ(context_.getServices(), std::vector<ApplicationContext::ServicePtr>{user_});
}

TEST_F(ApplicationContextTest, AServiceInUseCannotBeRemoved) {
    startUserOfBase();
    // base is stopped directly, while user keeps running with its dependency on base.
    ASSERT_TRUE(base_->stop());
    capture_.clear();
    // Removal is then refused, and base stays registered.
    EXPECT_EQ(error_of([&] { context_.removeService(base_); }), "service in use");
    EXPECT_EQ(capture_.messages(),
              (Strings{"Removing service base of type " + kTestServiceType + "...",
                       "Service user of type " + kTestServiceType +
                           " is still depends on service base of type " + kTestServiceType}));
    EXPECT_EQ(context_.getService("base"), base_);
}

TEST_F(ApplicationContextTest, AFailedStopKeepsTheServiceRunning) {
    startUserOfBase();
    // user's stop hook fails, so base is not stopped either, and a removal that needs the stop
    // fails too.
    user_->stopHook = [] { return false; };
    capture_.clear();
    EXPECT_FALSE(context_.stopService(base_));
    EXPECT_EQ(base_->getStatus(), ServiceStatusRunning);
    EXPECT_EQ(user_->getStatus(), ServiceStatusRunning);
    EXPECT_EQ(capture_.messages(),
              (Strings{"Failed to stop service user depends on stoping service base"}));
    EXPECT_EQ(error_of([&] { context_.removeService(base_); }), "failed to stop service");

    // Now user stops, but base's own hook fails, so the dependant ends Stopped while base keeps
    // running.
    user_->stopHook = [] { return true; };
    base_->stopHook = [] { return false; };
    EXPECT_FALSE(context_.stopService(base_));
    EXPECT_EQ(base_->getStatus(), ServiceStatusRunning);
    EXPECT_EQ(user_->getStatus(), ServiceStatusStopped);
}

TEST_F(ApplicationContextTest, ProvidersAreFoundByType) {
    auto first = add("first");
    first->provides<IA>();
    auto second = add("second");
    second->provides<IA>().provides<IB>();
    auto third = add("third");
    third->provides<IA>();
    registerAll();
    // Registered with no id, the time provider gets its type name plus "#0", and it is found
    // through the ITimeProvider type it provides.
    context_.addService(boost::make_shared<system::util::SteadyTimeProvider>());

    // getService by type returns first, while getServices lists first, third, second; this test
    // pins both results.
    EXPECT_EQ(context_.getService(typeid(IA)), first);
    EXPECT_EQ(context_.getServices(typeid(IA)),
              (std::vector<ApplicationContext::ServicePtr>{first, third, second}));
    EXPECT_EQ(context_.getServices(typeid(IB)),
              std::vector<ApplicationContext::ServicePtr>{second});
    EXPECT_TRUE(context_.getServices(typeid(INobody)).empty());
    EXPECT_FALSE(context_.getService(typeid(INobody)));
    EXPECT_TRUE(context_.getService("vexa.system.util.SteadyTimeProvider#0"));
    EXPECT_EQ(context_.getService(typeid(system::util::ITimeProvider))->getId(),
              "vexa.system.util.SteadyTimeProvider#0");
    // The three test services plus the time provider.
    EXPECT_EQ(context_.getServices().size(), 4u);
}

TEST_F(ApplicationContextTest, UnknownServicesAreRefused) {
    auto stranger = make_service(journal_, "stranger");
    // Each case runs one operation on an unknown id, type, or unregistered object, and pins both
    // the exception text and the single log line it writes.
    const struct {
        const char* what;
        std::function<void()> operation;
        const char* error;
        std::string log;
    } cases[] = {
        {"start id", [&] { context_.startService("nobody"); }, "service not found",
         "Service nobody not found"},
        {"start service", [&] { context_.startService(stranger); }, "service not register",
         "Service stranger of type " + kTestServiceType + " hasn't registered yet"},
        {"stop service", [&] { context_.stopService(stranger); }, "service not register",
         "Service stranger of type " + kTestServiceType + " hasn't registered yet"},
        {"stop id", [&] { context_.stopService("nobody"); }, "service not register",
         "Service nobody hasn't registered yet"},
        {"stop type", [&] { context_.stopServices(typeid(INobody)); }, "service not register",
         "No service of type vexa.context.test.INobody"},
        {"remove", [&] { context_.removeService(stranger); }, "service not found",
         "Service stranger of type " + kTestServiceType + " is not registered"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(c.operation), c.error) << c.what;
        EXPECT_EQ(capture_.messages(), Strings{c.log}) << c.what;
    }
    // Starting the providers of a type nobody provides succeeds, unlike stopping them, which
    // throws.
    EXPECT_TRUE(context_.startServices(typeid(INobody)));
}

TEST_F(ApplicationContextTest, ClearingStopsAndRemovesEverything) {
    startUserOfBase();
    // Stops user before base, then empties the registry, leaving no provider of IB.
    context_.clearServices();
    EXPECT_EQ(journal_.take(), (Strings{"stop user", "stop base"}));
    EXPECT_TRUE(context_.getServices().empty());
    EXPECT_FALSE(context_.getService(typeid(IB)));
}

TEST_F(ApplicationContextTest, DestructionStopsDependantsFirst) {
    Journal journal;
    {
        ApplicationContext context;
        auto user = make_service(journal, "user");
        user->dependsOn<IB>();
        auto base = make_service(journal, "base");
        base->provides<IB>();
        // base is registered before user, yet leaving the scope destroys the context, which stops
        // user before base.
        context.addService(base).addService(user);
        ASSERT_TRUE(context.startServices());
    }
    EXPECT_EQ(journal.take(), (Strings{"start base", "start user", "stop user", "stop base"}));
}

TEST_F(ApplicationContextTest, TheGraphOfAnEmptyContext) {
    // Even with no services, the graph has a "utils" cluster as cluster0.
    EXPECT_EQ(context_.generateDotGraph(),
              "digraph G {\n"
              "    subgraph cluster0 {\n"
              "        style=filled;\n"
              "        color=lightgray;\n"
              "        label=\"utils\";\n"
              "    }\n"
              "\n"
              "}\n");
}

TEST_F(ApplicationContextTest, TheGraphGroupsServicesIntoModules) {
    auto planner = add("vexa.features.Planner#0");
    planner->provides<IA>().dependsOn<IB>().dependsOn<INobody>(true);
    auto map = add("vexa.features.Map#0");
    map->provides<IB>().dependsOn<ID>();
    auto clock = add("vexa.system.util.SteadyTimeProvider#0");
    clock->provides<ID>().dependsOn<INobody>();
    auto user = add("zu.velmaris.app.User#0");
    user->dependsOn<IA>(true);
    registerAll();
    // Modules map id prefixes to cluster names; defining "nav" again with "other." does not add a
    // second nav cluster.
    context_.defineModule("nav", {"vexa.features."});
    context_.defineModule("app", {"zu."});
    context_.defineModule("nav", {"other."});
    // Resolves every dependency that has a provider, then fails at the clock's.
    EXPECT_FALSE(context_.startService(user));

    // Clusters come out as app, nav, utils, and each label drops the module's prefix. Edges inside
    // one module are drawn in its cluster; edges across modules are drawn after all clusters.
    // Optional dependencies are dotted, and unresolved ones are red, pointing at a node named
    // after the missing type.
    EXPECT_EQ(context_.generateDotGraph(),
              "digraph G {\n"
              "    subgraph cluster0 {\n"
              "        style=filled;\n"
              "        color=lightgray;\n"
              "        label=\"app\";\n"
              "        \"zu.velmaris.app.User#0\" [shape=box, label=\"velmaris.app.User#0\"];\n"
              "    }\n"
              "\n"
              "    subgraph cluster1 {\n"
              "        style=filled;\n"
              "        color=lightgray;\n"
              "        label=\"nav\";\n"
              "        \"vexa.features.Planner#0\" [shape=box, label=\"Planner#0\"];\n"
              "        \"vexa.features.Planner#0\" -> \"vexa.features.Map#0\";\n"
              "        \"vexa.features.Map#0\" [shape=box, label=\"Map#0\"];\n"
              "    }\n"
              "\n"
              "    subgraph cluster2 {\n"
              "        style=filled;\n"
              "        color=lightgray;\n"
              "        label=\"utils\";\n"
              "        \"vexa.system.util.SteadyTimeProvider#0\" [shape=box, "
              "label=\"vexa.system.util.SteadyTimeProvider#0\"];\n"
              "        \"vexa.system.util.SteadyTimeProvider#0\" -> "
              "\"vexa.context.test.INobody\"[color=\"red\"];\n"
              "        subgraph cluster2 {\n"
              "            \"vexa.context.test.INobody\" [shape=box, style=filled, "
              "color=\".7 .3 1.0\", label=\"vexa.context.test.INobody\"];\n"
              "        }\n"
              "    }\n"
              "\n"
              "    \"vexa.features.Planner#0\" -> \"vexa.context.test.INobody\"[style=dotted, "
              "color=\"red\"];\n"
              "    \"vexa.features.Map#0\" -> \"vexa.system.util.SteadyTimeProvider#0\";\n"
              "    \"zu.velmaris.app.User#0\" -> \"vexa.features.Planner#0\" [style=dotted];\n"
              "}\n");
}

}  // namespace
}  // namespace vexa::context
