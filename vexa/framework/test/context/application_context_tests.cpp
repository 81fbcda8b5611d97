// The application context driven with mock services: registration and lookup, removal, clearing,
// starting and stopping one service or all, and dependency resolution.
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "context/application_context.h"
#include "context/mock_i_service.h"

// Interface types that the services provide and depend on.
class FuctionA {};
// Like FuctionA it is empty: only its std::type_index is used, as what a service provides and what
// a dependency asks for.
class FuctionB {};

namespace vexa::context::test {
namespace {

using testing::Return;
using testing::ReturnRef;

using Provides = std::vector<std::type_index>;
using Dependencies = std::vector<IServiceDependency*>;

// The run-time name of MockIService, written out.
const char* const kMockIServiceType = "N4vexa7context4test12MockIServiceE";

// Programs the four queries every service answers besides its dependency list.
void application_context_program_queries(MockIService& service, const std::string& id,
                                         const std::string& type, const Provides& provides,
                                         ServiceStatus status) {
    // No getDependencies answer is programmed here, so a call to it finds no default for its
    // reference result and gmock throws std::runtime_error; RemoveService relies on that until it
    // programs the list. ReturnRef keeps a reference to provides, which must outlive the last
    // query.
    EXPECT_CALL(service, getId()).WillRepeatedly(Return(id));
    EXPECT_CALL(service, getType()).WillRepeatedly(Return(type));
    EXPECT_CALL(service, getProvides()).WillRepeatedly(ReturnRef(provides));
    EXPECT_CALL(service, getStatus()).WillRepeatedly(Return(status));
}

// Programs all five queries, with the service stopped. Both lists are returned by reference, so
// the caller's vectors must outlive the last query, and an entry pushed onto dependencies
// afterwards is still seen.
void application_context_program_service(MockIService& service, const std::string& id,
                                         const std::string& type, const Provides& provides,
                                         Dependencies& dependencies) {
    EXPECT_CALL(service, getId()).WillRepeatedly(Return(id));
    EXPECT_CALL(service, getType()).WillRepeatedly(Return(type));
    EXPECT_CALL(service, getProvides()).WillRepeatedly(ReturnRef(provides));
    EXPECT_CALL(service, getDependencies()).WillRepeatedly(ReturnRef(dependencies));
    EXPECT_CALL(service, getStatus()).WillRepeatedly(Return(ServiceStatusStopped));
}

// Overrides every earlier status answer, those that start and stop add included.
void application_context_set_status(MockIService& service, ServiceStatus status) {
    // gmock tries the newest matching expectation first, so this answer takes precedence over
    // every one programmed before it.
    EXPECT_CALL(service, getStatus()).WillRepeatedly(Return(status));
}

// getService answers with provider; an empty pointer makes the dependency report no service, which
// StartServicesOptionalDepend combines with optional set.
void application_context_program_dependency(MockIServiceDependency& dependency,
                                            const std::string& name, const std::type_index& type,
                                            const boost::shared_ptr<IService>& provider,
                                            bool optional) {
    EXPECT_CALL(dependency, getName()).WillRepeatedly(Return(name));
    EXPECT_CALL(dependency, getType()).WillRepeatedly(Return(type));
    EXPECT_CALL(dependency, getService()).WillRepeatedly(Return(provider));
    EXPECT_CALL(dependency, isOptional()).WillRepeatedly(Return(optional));
}

}  // namespace

// Every lookup on an empty context comes back empty or null; after one addService, the service is
// found by its id, by the one type it provides, and in the list for that type.
TEST(ApplicationContextTest, AddService) {
    const std::type_index tyindec(typeid(MockIService));
    Provides provides{tyindec};
    Dependencies dependencies;
    auto service = boost::make_shared<MockIService>();
    application_context_program_service(*service, "MockIService", kMockIServiceType, provides,
                                        dependencies);
    // Read through the mock, so it is the programmed id, MockIService.
    const std::string serviceId = service->getId();

    ApplicationContext applicationContext;
    ASSERT_TRUE(applicationContext.getServices().empty());
    // An unknown id or type yields a null pointer rather than an exception.
    ASSERT_EQ(nullptr, applicationContext.getService(serviceId));
    ASSERT_EQ(nullptr, applicationContext.getService(tyindec));
    ASSERT_TRUE(applicationContext.getServices(tyindec).empty());

    applicationContext.addService(service);

    // shared_ptr comparison is by address, so the context must hand back the very object that was
    // added.
    ASSERT_EQ(service, applicationContext.getService(serviceId));
    ASSERT_EQ(service, applicationContext.getService(tyindec));
    const std::vector<ApplicationContext::ServicePtr> infos =
        applicationContext.getServices(tyindec);
    ASSERT_EQ(infos.size(), 1);
    ASSERT_EQ(infos[0], service);
}

// Removal throws for a service that is not registered and, on the second attempt, when the
// dependency list cannot be read; it succeeds once every query the removal makes is programmed.
TEST(ApplicationContextTest, RemoveService) {
    Provides provides{std::type_index(typeid(MockIService))};
    auto service = boost::make_shared<MockIService>();
    application_context_program_queries(*service, "MockIService", kMockIServiceType, provides,
                                        ServiceStatusStopped);
    Dependencies dependencies;
    const std::string serviceId = service->getId();
    ApplicationContext applicationContext;

    // Nothing has been added yet, so removal throws.
    ASSERT_THROW(applicationContext.removeService(service), std::runtime_error);

    applicationContext.addService(service);
    application_context_set_status(*service, ServiceStatusRunning);
    // The service is stopped first; its dependency list is not programmed yet, so asking for it
    // throws and the service stays registered.
    ASSERT_THROW(applicationContext.removeService(service), std::runtime_error);

    application_context_set_status(*service, ServiceStatusStopped);
    // With the list now programmed and empty, removal goes through.
    EXPECT_CALL(*service, getDependencies()).WillRepeatedly(ReturnRef(dependencies));
    ASSERT_NO_THROW(applicationContext.removeService(service));
}

// clearServices throws neither on an empty context nor on one that holds a service with an empty
// dependency list.
TEST(ApplicationContextTest, ClearService) {
    Provides provides{std::type_index(typeid(MockIService))};
    Dependencies dependencies;
    auto service = boost::make_shared<MockIService>();
    application_context_program_service(*service, "MockIService", kMockIServiceType, provides,
                                        dependencies);
    const std::string serviceId = service->getId();
    ApplicationContext applicationContext;

    ASSERT_NO_THROW(applicationContext.clearServices());
    applicationContext.addService(service);
    ASSERT_NO_THROW(applicationContext.clearServices());
}

TEST(ApplicationContextTest, StartService) {
    Provides provides{std::type_index(typeid(MockIService))};
    Dependencies dependencies;
    auto service = boost::make_shared<MockIService>();
    application_context_program_service(*service, "MockIService", kMockIServiceType, provides,
                                        dependencies);
    ApplicationContext applicationContext;
    applicationContext.addService(service);
    // Must match the id that application_context_program_service gave, or the lookup by id finds
    // nothing.
    const std::string serviceId = "MockIService";

    // Each call starts the stopped service; it is put back to stopped before the next one.
    application_context_set_status(*service, ServiceStatusStopped);
    ASSERT_TRUE(applicationContext.startService(serviceId));
    application_context_set_status(*service, ServiceStatusStopped);
    ASSERT_TRUE(applicationContext.startService(service));
    application_context_set_status(*service, ServiceStatusStopped);
    // typeid yields a std::type_info that converts to the std::type_index held in provides, so
    // this selects the one registered service.
    ASSERT_TRUE(applicationContext.startServices(typeid(MockIService)));
    application_context_set_status(*service, ServiceStatusStopped);
    // With no argument, every registered service is covered, here the single one.
    ASSERT_TRUE(applicationContext.startServices());

    // A running service counts as started.
    application_context_set_status(*service, ServiceStatusRunning);
    // The mock's start returns true at once when getStatus reports running, so these four calls
    // leave the status unchanged.
    ASSERT_TRUE(applicationContext.startService(serviceId));
    ASSERT_TRUE(applicationContext.startService(service));
    ASSERT_TRUE(applicationContext.startServices(typeid(MockIService)));
    ASSERT_TRUE(applicationContext.startServices());
}

TEST(ApplicationContextTest, StopService) {
    Provides provides{std::type_index(typeid(MockIService))};
    Dependencies dependencies;
    auto service = boost::make_shared<MockIService>();
    application_context_program_service(*service, "MockIService", kMockIServiceType, provides,
                                        dependencies);
    ApplicationContext applicationContext;
    applicationContext.addService(service);
    const std::string serviceId = "MockIService";

    // A stopped service counts as stopped.
    ASSERT_TRUE(applicationContext.stopService(serviceId));
    ASSERT_TRUE(applicationContext.stopService(service));
    // Only the absence of an exception is checked for stopServices; its result, if any, is not.
    ASSERT_NO_THROW(applicationContext.stopServices(typeid(MockIService)));
    ASSERT_NO_THROW(applicationContext.stopServices());

    // Each call stops the running service.
    application_context_set_status(*service, ServiceStatusRunning);
    // The mock's stop programs the status back to stopped, which is why each call is preceded by
    // another set_status.
    ASSERT_TRUE(applicationContext.stopService(serviceId));
    application_context_set_status(*service, ServiceStatusRunning);
    ASSERT_TRUE(applicationContext.stopService(service));
    application_context_set_status(*service, ServiceStatusRunning);
    ASSERT_NO_THROW(applicationContext.stopServices(typeid(MockIService)));
    application_context_set_status(*service, ServiceStatusRunning);
    ASSERT_NO_THROW(applicationContext.stopServices());
}

// Two services with empty dependency lists, each providing its own type: nothing has to be
// resolved, and both start.
TEST(ApplicationContextTest, StartServicesNoDepend) {
    Provides providesFucA{std::type_index(typeid(FuctionA))};
    Provides providesFucB{std::type_index(typeid(FuctionB))};
    Dependencies dependenciesFucA;
    Dependencies dependenciesFucB;
    ApplicationContext applicationContext;
    auto serviceFucA = boost::make_shared<MockIService>();
    auto serviceFucB = boost::make_shared<MockIService>();
    // The type string is whatever typeid(...).name() gives; no check compares it.
    application_context_program_service(*serviceFucA, "FuctionA", typeid(FuctionA).name(),
                                        providesFucA, dependenciesFucA);
    application_context_program_service(*serviceFucB, "FuctionB", typeid(FuctionB).name(),
                                        providesFucB, dependenciesFucB);

    applicationContext.addService(serviceFucA);
    applicationContext.addService(serviceFucB);
    ASSERT_TRUE(applicationContext.startServices());
}

// serviceFucB needs FuctionA, and serviceFucA provides it, so the required dependency can be met
// and startServices succeeds.
TEST(ApplicationContextTest, StartServicesDepend) {
    auto serviceFucA = boost::make_shared<MockIService>();
    auto serviceFucB = boost::make_shared<MockIService>();
    Provides providesFucA{std::type_index(typeid(FuctionA))};
    Provides providesFucB{std::type_index(typeid(FuctionB))};
    Dependencies dependenciesFucA;
    Dependencies dependenciesFucB;
    MockIServiceDependency mockIServiceDependencyFucA;
    // getService already answers serviceFucA, and the dependency is required (optional is false).
    application_context_program_dependency(mockIServiceDependencyFucA, "FuctionA", typeid(FuctionA),
                                           serviceFucA, false);
    // Starting leaves the resolved dependency alone; stopping serviceFucB (when the context goes)
    // clears it once.
    EXPECT_CALL(mockIServiceDependencyFucA, setService(testing::_));
    // Only serviceFucB carries a dependency; serviceFucA's list stays empty.
    dependenciesFucB.push_back(&mockIServiceDependencyFucA);
    application_context_program_service(*serviceFucA, "FuctionA", typeid(FuctionA).name(),
                                        providesFucA, dependenciesFucA);
    application_context_program_service(*serviceFucB, "FuctionB", typeid(FuctionB).name(),
                                        providesFucB, dependenciesFucB);

    // Built after the dependency mock, so destroyed before it.
    ApplicationContext applicationContext;
    applicationContext.addService(serviceFucA);
    applicationContext.addService(serviceFucB);
    ASSERT_TRUE(applicationContext.startServices());
}

TEST(ApplicationContextTest, StartServicesDependLoop) {
    auto serviceFucA = boost::make_shared<MockIService>();
    auto serviceFucB = boost::make_shared<MockIService>();
    MockIServiceDependency mockIServiceDependencyFucA;
    MockIServiceDependency mockIServiceDependencyFucB;
    application_context_program_dependency(mockIServiceDependencyFucA, "FuctionA", typeid(FuctionA),
                                           serviceFucA, false);
    application_context_program_dependency(mockIServiceDependencyFucB, "FuctionB", typeid(FuctionB),
                                           serviceFucB, false);
    Provides providesFucA{std::type_index(typeid(FuctionA))};
    Provides providesFucB{std::type_index(typeid(FuctionB))};
    // A needs what B provides and B needs what A provides: a two-service cycle.
    Dependencies dependenciesFucA{&mockIServiceDependencyFucB};
    Dependencies dependenciesFucB{&mockIServiceDependencyFucA};
    application_context_program_service(*serviceFucA, "FuctionA", typeid(FuctionA).name(),
                                        providesFucA, dependenciesFucA);
    application_context_program_service(*serviceFucB, "FuctionB", typeid(FuctionB).name(),
                                        providesFucB, dependenciesFucB);

    ApplicationContext applicationContext;
    // Adding a service does not fail on its dependencies; the cycle only shows when starting.
    ASSERT_NO_THROW(applicationContext.addService(serviceFucA));
    ASSERT_NO_THROW(applicationContext.addService(serviceFucB));
    // Each service needs the other: neither starts.
    ASSERT_FALSE(applicationContext.startServices());
}

TEST(ApplicationContextTest, StartServicesOptionalDepend) {
    Provides providesFucB{std::type_index(typeid(FuctionB))};
    MockIServiceDependency mockDependencyFucA;
    // No provider, and optional is true: getService reports none.
    application_context_program_dependency(mockDependencyFucA, "FuctionA", typeid(FuctionA),
                                           boost::shared_ptr<IService>(), true);
    // WillRepeatedly with no Times allows any number of setService calls, zero included.
    EXPECT_CALL(mockDependencyFucA, setService(testing::_)).WillRepeatedly(Return());
    Dependencies dependenciesFucB{&mockDependencyFucA};
    ApplicationContext applicationContext;
    auto serviceFucB = boost::make_shared<MockIService>();
    application_context_program_service(*serviceFucB, "FuctionB", typeid(FuctionB).name(),
                                        providesFucB, dependenciesFucB);
    // serviceFucB is the only service, so nothing registered provides FuctionA.
    applicationContext.addService(serviceFucB);

    // Nothing provides FuctionA; the dependency is optional, so serviceFucB starts regardless.
    ASSERT_TRUE(applicationContext.startServices());
}

}  // namespace vexa::context::test
