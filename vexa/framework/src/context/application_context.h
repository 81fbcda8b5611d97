// Gives services ids, indexes them by id and by the interface types they provide, resolves each
// service's dependencies to registered providers, starts services after the services they depend
// on and stops them before, and draws the service graph for Graphviz.
#pragma once

#include <map>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "context/i_context.h"

namespace vexa::context {

// One mutex serialises every public operation, the long ones included; services' hooks run while
// it is held (context first, then the service), so a hook must not call back into the context.
class ApplicationContext : public IContext {
public:
    using ServicePtr = boost::shared_ptr<IService>;

    ApplicationContext();
    // Stops every service, dependants first.
    ~ApplicationContext() override;
    ApplicationContext(const ApplicationContext&) = delete;
    ApplicationContext& operator=(const ApplicationContext&) = delete;

    ServicePtr getService(const std::string& id) override;
    ServicePtr getService(const std::type_index& type) override;
    std::vector<ServicePtr> getServices() override;
    std::vector<ServicePtr> getServices(const std::type_index& type) override;
    // A service without an id gets its type name, "#" and the first free number. Throws
    // std::runtime_error "duplicate service id" when the id is taken.
    IContext& addService(ServicePtr service) override;
    // Stops the service first. Throws std::runtime_error "service not found", "failed to stop
    // service" or "service in use" (a dependant still runs).
    IContext& removeService(ServicePtr service) override;
    IContext& clearServices() override;
    // Starts the service after everything it depends on; false when a mandatory dependency has no
    // provider, the dependencies form a loop or a start fails. Throws std::runtime_error "service
    // not found" / "service not register" for services the context does not hold.
    bool startService(const std::string& id) override;
    bool startService(ServicePtr service) override;
    bool startServices(const std::type_index& type) override;
    bool startServices() override;
    // Stops the service's dependants first; false when one of them does not stop.
    bool stopService(ServicePtr service) override;
    bool stopService(const std::string& id) override;
    void stopServices(const std::type_index& type) override;
    void stopServices() override;
    IContext& defineModule(const std::string& name,
                           const std::vector<std::string>& prefixes) override;
    std::string generateDotGraph() override;

private:
    // The services a start or stop is working through, innermost last: meeting one of them again
    // means the dependencies form a loop.
    using ServiceChain = std::vector<ServicePtr>;

    bool isRegistered_(const ServicePtr& service) const;
    void assignServiceId_(const ServicePtr& service);
    bool resolveDependencies_(const ServicePtr& service);
    bool sortByDependency_(std::vector<ServicePtr>& services) const;
    bool startService_(const ServicePtr& service, ServiceChain& chain);
    bool stopService_(const ServicePtr& service, ServiceChain& chain);
    void stopServices_();
    void removeService_(const ServicePtr& service);
    void eraseDependant_(const ServicePtr& provider, const ServicePtr& dependant);

    // (label, module) of a service id or type name.
    std::pair<std::string, std::string> resolveModule_(const std::string& name) const;
    void generateModuleSubgraph_(std::string& text, std::set<std::string>& drawn,
                                 unsigned long number, const std::string& module);
    void generateWire_(std::string& text, std::set<std::string>& drawn, std::size_t indent,
                       const std::string& from, const IServiceDependency& dependency,
                       const std::string& module, bool inside);

    boost::mutex mutex_;
    // Registry order: the order of registration, stable while the registry is unchanged.
    std::vector<ServicePtr> services_;
    std::unordered_map<std::string, ServicePtr> servicesById_;
    // Dotted type name -> its providers: the first registered first, later ones behind it, most
    // recent first.
    std::unordered_map<std::string, std::vector<ServicePtr>> servicesByType_;
    // (provider, dependant): the dependant has a dependency the context resolved to the provider.
    std::vector<std::pair<ServicePtr, ServicePtr>> dependants_;
    std::map<std::string, std::vector<std::string>> modules_;
    // Recorded by the first rendering that meets a module and never changed afterwards.
    std::map<std::string, unsigned long> moduleClusters_;
};

}  // namespace vexa::context
