/*
 * Implements the service registry and life cycle behind IContext. addService indexes each service
 * three ways: in registration order in services_, by id in servicesById_, and under each provided
 * type's name in servicesByType_. Starting resolves each unresolved dependency to the front
 * provider of its type, records the link as a (provider, dependant) pair in dependants_, and
 * starts providers depth-first before the service. Stopping uses those pairs to stop dependants
 * first, then drops the service's links. Each public method takes mutex_, and the underscore
 * helpers assume it is held and never lock it themselves.
 */
#include "context/application_context.h"

#include <algorithm>
#include <stdexcept>

#include <boost/thread/locks.hpp>

#include "context/type_name.h"
#include "system/util/log_scope.h"
#include "system/util/string_utils.h"

static vexa::system::util::LogScope s_logger("vexa.context.ApplicationContext");

namespace vexa::context {

namespace {

using ServicePtr = ApplicationContext::ServicePtr;
using Lock = boost::lock_guard<boost::mutex>;

// Holds every name that matches no defined prefix; generateDotGraph draws its cluster even when no
// module of this name was defined.
const char* const kUtilsModule = "utils";

// Compares shared pointers, so this asks whether it is the same object, not whether the id is the
// same.
bool contains_service(const std::vector<ServicePtr>& services, const ServicePtr& service) {
    return std::find(services.begin(), services.end(), service) != services.end();
}

// A service can be placed once every dependency is unresolved or resolved to a placed service.
bool isLeafServiceInDependencyGraph(const ServicePtr& service,
                                    const std::vector<ServicePtr>& placed) {
    const std::vector<IServiceDependency*>& dependencies = service->getDependencies();
    return std::all_of(dependencies.begin(), dependencies.end(),
                       [&](IServiceDependency* dependency) {
                           // A dependency that is not yet resolved puts no constraint on order, so
                           // the sort only follows links already made by resolveDependencies_.
                           const ServicePtr provider = dependency->getService();
                           return !provider || contains_service(placed, provider);
                       });
}

std::runtime_error not_registered_error() {
    return std::runtime_error("service not register");
}

}  // namespace

ApplicationContext::ApplicationContext() = default;

ApplicationContext::~ApplicationContext() {
    try {
        // Goes through the locking public stopServices; services are stopped but stay registered.
        stopServices();
    } catch (...) {
        // A service that throws from its stop must not end the process from a destructor.
    }
}

ServicePtr ApplicationContext::getService(const std::string& id) {
    Lock lock(mutex_);
    const auto found = servicesById_.find(id);
    return found == servicesById_.end() ? ServicePtr() : found->second;
}

ServicePtr ApplicationContext::getService(const std::type_index& type) {
    Lock lock(mutex_);
    const auto group = servicesByType_.find(to_string(type));
    // front() is safe because removeService_ erases a group as soon as it becomes empty, so every
    // stored group holds at least one provider.
    return group == servicesByType_.end() ? ServicePtr() : group->second.front();
}

std::vector<ServicePtr> ApplicationContext::getServices() {
    Lock lock(mutex_);
    // Returns a copy taken under the lock, so the caller can iterate while the registry changes.
    return services_;
}

std::vector<ServicePtr> ApplicationContext::getServices(const std::type_index& type) {
    Lock lock(mutex_);
    const auto group = servicesByType_.find(to_string(type));
    return group == servicesByType_.end() ? std::vector<ServicePtr>() : group->second;
}

IContext& ApplicationContext::addService(ServicePtr service) {
    Lock lock(mutex_);
    if (service->getId().empty()) {
        assignServiceId_(service);
    }
    const std::string id = service->getId();
    s_logger.info_out("Adding service %s of type %s...", id.c_str(), service->getType().c_str());
    // A re-added service normally still has its id in servicesById_, so it goes on to the
    // duplicate check below; only a service whose id changed since registration passes and gets a
    // second id entry without a second services_ entry.
    const bool registered = isRegistered_(service);
    if (registered) {
        s_logger.warn_out("Service already registered");
    }
    if (servicesById_.count(id) != 0) {
        s_logger.error_out("Service id duplication");
        throw std::runtime_error("duplicate service id");
    }
    if (!registered) {
        services_.push_back(service);
    }
    servicesById_.emplace(id, service);
    for (const std::type_index& type : service->getProvides()) {
        std::vector<ServicePtr>& group = servicesByType_[to_string(type)];
        // Keeps the first registered provider at the front, where getService(type) and dependency
        // resolution find it. Registering A, B and C gives [A], then [A, B], then [A, C, B].
        group.insert(group.empty() ? group.end() : group.begin() + 1, service);
    }
    return *this;
}

IContext& ApplicationContext::removeService(ServicePtr service) {
    Lock lock(mutex_);
    removeService_(service);
    return *this;
}

IContext& ApplicationContext::clearServices() {
    Lock lock(mutex_);
    // Stops everything first so that no dependant is still running when removeService_ checks for
    // it.
    stopServices_();
    std::vector<ServicePtr> services = services_;
    // A successful stop resets every dependency, so each service counts as a leaf and the sort
    // keeps registry order; only services whose stop failed keep links that reorder them. If
    // removeService_ throws, the services before it are already removed.
    sortByDependency_(services);
    for (const ServicePtr& service : services) {
        removeService_(service);
    }
    return *this;
}

bool ApplicationContext::startService(const std::string& id) {
    Lock lock(mutex_);
    const auto found = servicesById_.find(id);
    if (found == servicesById_.end()) {
        s_logger.warn_out("Service %s not found", id.c_str());
        throw std::runtime_error("service not found");
    }
    ServiceChain chain;
    return startService_(found->second, chain);
}

bool ApplicationContext::startService(ServicePtr service) {
    Lock lock(mutex_);
    if (!isRegistered_(service)) {
        s_logger.warn_out("Service %s of type %s hasn't registered yet", service->getId().c_str(),
                          service->getType().c_str());
        throw std::runtime_error("service not register");
    }
    ServiceChain chain;
    return startService_(service, chain);
}

bool ApplicationContext::startServices(const std::type_index& type) {
    Lock lock(mutex_);
    const auto group = servicesByType_.find(to_string(type));
    if (group == servicesByType_.end()) {
        // No provider of the type means there is nothing to start, which counts as success;
        // stopServices(type) throws in the same case.
        return true;
    }
    // Only links resolved earlier order the group here; startService_ resolves the rest itself and
    // starts those providers first.
    std::vector<ServicePtr> services = group->second;
    // On a loop the group keeps its order; starting then reports the loop.
    sortByDependency_(services);
    for (const ServicePtr& service : services) {
        ServiceChain chain;
        if (!startService_(service, chain)) {
            return false;
        }
    }
    return true;
}

bool ApplicationContext::startServices() {
    Lock lock(mutex_);
    std::vector<ServicePtr> services = services_;
    // Resolving everything before sorting lets the sort see every link; a missing mandatory
    // provider returns before any service starts, but links made up to that point stay.
    for (const ServicePtr& service : services) {
        if (!resolveDependencies_(service)) {
            return false;
        }
    }
    // On a loop nothing starts; sortByDependency_ has already logged the services involved.
    if (!sortByDependency_(services)) {
        return false;
    }
    // In sorted order each provider is already running when its dependant comes up, so the
    // recursion in startService_ returns at once. The first failure returns false and leaves the
    // earlier services running.
    for (const ServicePtr& service : services) {
        ServiceChain chain;
        if (!startService_(service, chain)) {
            return false;
        }
    }
    return true;
}

bool ApplicationContext::stopService(ServicePtr service) {
    Lock lock(mutex_);
    if (!isRegistered_(service)) {
        s_logger.warn_out("Service %s of type %s hasn't registered yet", service->getId().c_str(),
                          service->getType().c_str());
        throw not_registered_error();
    }
    ServiceChain chain;
    return stopService_(service, chain);
}

bool ApplicationContext::stopService(const std::string& id) {
    Lock lock(mutex_);
    const auto found = servicesById_.find(id);
    if (found == servicesById_.end()) {
        s_logger.warn_out("Service %s hasn't registered yet", id.c_str());
        throw not_registered_error();
    }
    ServiceChain chain;
    return stopService_(found->second, chain);
}

// The results of the single stops are ignored; each provider's dependants are still stopped before
// it by stopService_.
void ApplicationContext::stopServices(const std::type_index& type) {
    Lock lock(mutex_);
    const std::string name = to_string(type);
    const auto group = servicesByType_.find(name);
    if (group == servicesByType_.end()) {
        s_logger.warn_out("No service of type %s", name.c_str());
        throw not_registered_error();
    }
    const std::vector<ServicePtr> services = group->second;
    for (const ServicePtr& service : services) {
        ServiceChain chain;
        stopService_(service, chain);
    }
}

void ApplicationContext::stopServices() {
    Lock lock(mutex_);
    std::vector<ServicePtr> services = services_;
    // Where the sort fails, stopService_ still stops dependants first.
    sortByDependency_(services);
    // Walking backwards puts dependants before their providers; stopService_ resets links as it
    // goes, but the order was fixed before the loop.
    for (auto service = services.rbegin(); service != services.rend(); ++service) {
        ServiceChain chain;
        stopService_(*service, chain);
    }
}

IContext& ApplicationContext::defineModule(const std::string& name,
                                           const std::vector<std::string>& prefixes) {
    Lock lock(mutex_);
    // emplace leaves an existing module untouched, so defining a name a second time keeps the
    // first prefixes.
    modules_.emplace(name, prefixes);
    return *this;
}

bool ApplicationContext::isRegistered_(const ServicePtr& service) const {
    return contains_service(services_, service);
}

void ApplicationContext::assignServiceId_(const ServicePtr& service) {
    const std::string type = service->getType();
    // For type "Foo" the candidates are "Foo#0", "Foo#1" and so on; the loop ends at the first id
    // absent from servicesById_.
    for (unsigned long number = 0;; ++number) {
        const std::string id = type + "#" + system::util::to_string(number);
        if (servicesById_.count(id) == 0) {
            service->setId(id);
            return;
        }
    }
}

bool ApplicationContext::resolveDependencies_(const ServicePtr& service) {
    for (IServiceDependency* dependency : service->getDependencies()) {
        // Already-resolved dependencies are left alone, so a link made once holds until
        // stopService_ resets it.
        if (dependency->getService()) {
            continue;
        }
        const std::string type = to_string(dependency->getType());
        const auto group = servicesByType_.find(type);
        if (group != servicesByType_.end()) {
            const ServicePtr& provider = group->second.front();
            dependency->setService(provider);
            // A service with two dependencies resolved to the same provider gets two equal pairs;
            // eraseDependant_ removes one per call.
            dependants_.emplace_back(provider, service);
        } else if (!dependency->isOptional()) {
            s_logger.warn_out(
                "Cannot resolve dependency of type %s for service %s's dependency '%s'",
                type.c_str(), service->getId().c_str(), dependency->getName().c_str());
            return false;
        }
    }
    return true;
}

bool ApplicationContext::sortByDependency_(std::vector<ServicePtr>& services) const {
    std::vector<ServicePtr> pending = services;
    std::vector<ServicePtr> placed;
    // Each pass moves every service whose resolved providers are already placed; a pass that
    // places nothing ends the loop. With pending [C, B, A], C needing B and B needing A, the
    // passes place A, then B, then C.
    for (bool placedAny = true; placedAny && !pending.empty();) {
        placedAny = false;
        for (auto service = pending.begin(); service != pending.end();) {
            if (isLeafServiceInDependencyGraph(*service, placed)) {
                placed.push_back(*service);
                service = pending.erase(service);
                placedAny = true;
            } else {
                ++service;
            }
        }
    }
    // Only a complete placement replaces the input; on a loop the caller's list is left unchanged.
    if (pending.empty()) {
        services = placed;
        return true;
    }
    s_logger.error_out("service dependencies form a loop:");
    for (const ServicePtr& service : pending) {
        s_logger.warn_out("  %s (%s)", service->getId().c_str(), service->getType().c_str());
        for (IServiceDependency* dependency : service->getDependencies()) {
            const ServicePtr provider = dependency->getService();
            // Logs only the links to providers that were never placed, which are the ones that
            // kept the service pending.
            if (provider && !contains_service(placed, provider)) {
                s_logger.info_out("    -> %s: %s %s", dependency->getName().c_str(),
                                  dependency->getType().name(),
                                  dependency->isOptional() ? "(optional)" : "");
            }
        }
    }
    return false;
}

bool ApplicationContext::startService_(const ServicePtr& service, ServiceChain& chain) {
    // A running service returns at once without checking its providers.
    if (service->getStatus() == ServiceStatusRunning) {
        return true;
    }
    const auto seen = std::find(chain.begin(), chain.end(), service);
    if (seen != chain.end()) {
        // Each service on the loop waits for the next: report it as startServices() does.
        std::vector<ServicePtr> loop(seen, chain.end());
        sortByDependency_(loop);
        return false;
    }
    // Resolving before the service joins the chain means a missing mandatory provider fails before
    // any provider starts.
    if (!resolveDependencies_(service)) {
        return false;
    }
    chain.push_back(service);
    for (IServiceDependency* dependency : service->getDependencies()) {
        const ServicePtr provider = dependency->getService();
        if (provider && !startService_(provider, chain)) {
            chain.pop_back();
            return false;
        }
    }
    chain.pop_back();
    // Runs only after every resolved provider is running; providers started on the way stay
    // running if this start fails.
    return service->start();
}

bool ApplicationContext::stopService_(const ServicePtr& service, ServiceChain& chain) {
    if (service->getStatus() == ServiceStatusStopped) {
        return true;
    }
    chain.push_back(service);
    // Every pass removes at least one pair, either during the dependant's own stop or through
    // eraseDependant_, so the loop ends.
    for (;;) {
        const auto entry =
            std::find_if(dependants_.begin(), dependants_.end(),
                         [&](const auto& candidate) { return candidate.first == service; });
        if (entry == dependants_.end()) {
            break;
        }
        const ServicePtr dependant = entry->second;
        // A dependant already being stopped further up depends on this service through a loop;
        // stopping it first is impossible, so this one goes first.
        if (!contains_service(chain, dependant) && !stopService_(dependant, chain)) {
            s_logger.warn_out("Failed to stop service %s depends on stoping service %s",
                              dependant->getId().c_str(), service->getId().c_str());
            chain.pop_back();
            return false;
        }
        eraseDependant_(service, dependant);
    }
    chain.pop_back();
    // On failure the dependants stopped above stay stopped, and this service keeps its resolved
    // dependencies.
    if (!service->stop()) {
        return false;
    }
    // Resetting the links makes the next start resolve them again, possibly to a different front
    // provider.
    for (IServiceDependency* dependency : service->getDependencies()) {
        if (const ServicePtr provider = dependency->getService()) {
            eraseDependant_(provider, service);
        }
        dependency->setService(ServicePtr());
    }
    return true;
}

void ApplicationContext::stopServices_() {
    // Registry order is enough here because stopService_ stops each service's dependants before
    // the service.
    const std::vector<ServicePtr> services = services_;
    for (const ServicePtr& service : services) {
        ServiceChain chain;
        stopService_(service, chain);
    }
}

void ApplicationContext::removeService_(const ServicePtr& service) {
    if (!isRegistered_(service)) {
        s_logger.warn_out("Service %s of type %s is not registered", service->getId().c_str(),
                          service->getType().c_str());
        throw std::runtime_error("service not found");
    }
    s_logger.info_out("Removing service %s of type %s...", service->getId().c_str(),
                      service->getType().c_str());
    // Stopping also stops the running dependants, so the check below mostly meets stopped ones.
    if (service->getStatus() != ServiceStatusStopped) {
        ServiceChain chain;
        if (!stopService_(service, chain)) {
            throw std::runtime_error("failed to stop service");
        }
    }
    for (auto entry = dependants_.begin(); entry != dependants_.end();) {
        if (entry->first != service) {
            ++entry;
            continue;
        }
        const ServicePtr& dependant = entry->second;
        // Pairs can remain for a stopped provider, for example when startServices resolved links
        // and then failed; only a dependant that is not stopped blocks removal. Pairs erased
        // before the throw stay erased.
        if (dependant->getStatus() != ServiceStatusStopped) {
            s_logger.warn_out("Service %s of type %s is still depends on service %s of type %s",
                              dependant->getId().c_str(), dependant->getType().c_str(),
                              service->getId().c_str(), service->getType().c_str());
            throw std::runtime_error("service in use");
        }
        entry = dependants_.erase(entry);
    }
    // The find cannot miss, because isRegistered_ was checked above.
    services_.erase(std::find(services_.begin(), services_.end(), service));
    servicesById_.erase(service->getId());
    for (const std::type_index& type : service->getProvides()) {
        const auto group = servicesByType_.find(to_string(type));
        if (group == servicesByType_.end()) {
            continue;
        }
        const auto position = std::find(group->second.begin(), group->second.end(), service);
        if (position != group->second.end()) {
            group->second.erase(position);
        }
        // Erasing an empty group keeps the invariant that getService(type) and
        // resolveDependencies_ rely on when they call front().
        if (group->second.empty()) {
            servicesByType_.erase(group);
        }
    }
    // The dependencies keep their resolved services.
    for (IServiceDependency* dependency : service->getDependencies()) {
        // Drops the pairs where this service is the dependant, so stopping or removing one of its
        // providers no longer reaches it.
        if (const ServicePtr provider = dependency->getService()) {
            eraseDependant_(provider, service);
        }
    }
}

void ApplicationContext::eraseDependant_(const ServicePtr& provider, const ServicePtr& dependant) {
    // Removes a single matching pair; duplicates need one call each.
    const auto entry =
        std::find(dependants_.begin(), dependants_.end(), std::make_pair(provider, dependant));
    if (entry != dependants_.end()) {
        dependants_.erase(entry);
    }
}

std::pair<std::string, std::string> ApplicationContext::resolveModule_(
    const std::string& name) const {
    // Modules are tried in name order and the first prefix that starts the name wins, so with
    // overlapping prefixes the module whose name sorts first takes the service.
    for (const auto& module : modules_) {
        for (const std::string& prefix : module.second) {
            if (system::util::starts_with(name, prefix)) {
                std::string label = system::util::replace(name, prefix, "");
                label = system::util::replace(label, "zu.velmaris.", "");
                label = system::util::replace(label, "zu.", "");
                return {label, module.first};
            }
        }
    }
    // An unmatched name keeps its full text as its label.
    return {name, kUtilsModule};
}

std::string ApplicationContext::generateDotGraph() {
    Lock lock(mutex_);
    std::string text = "digraph G {\n";
    std::set<std::string> drawn;
    unsigned long number = 0;
    for (const auto& module : modules_) {
        // Modules get cluster numbers 0, 1, … in name order; the utils cluster takes the next
        // number only when no module is named utils.
        generateModuleSubgraph_(text, drawn, number++, module.first);
    }
    if (modules_.count(kUtilsModule) == 0) {
        generateModuleSubgraph_(text, drawn, number, kUtilsModule);
    }
    for (const ServicePtr& service : services_) {
        const std::string id = service->getId();
        const std::string module = resolveModule_(id).second;
        for (IServiceDependency* dependency : service->getDependencies()) {
            // The top-level pass at indent 4 draws only the arrows whose ends lie in different
            // modules.
            generateWire_(text, drawn, 4, id, *dependency, module, false);
        }
    }
    text += "}\n";
    return text;
}

void ApplicationContext::generateModuleSubgraph_(std::string& text, std::set<std::string>& drawn,
                                                 unsigned long number, const std::string& module) {
    // emplace keeps the number from the first rendering that met the module.
    moduleClusters_.emplace(module, number);
    text += "    subgraph cluster" + system::util::to_string(number) + " {\n";
    text += "        style=filled;\n";
    text += "        color=lightgray;\n";
    text += "        label=\"" + module + "\";\n";
    for (const ServicePtr& service : services_) {
        const std::string id = service->getId();
        const auto place = resolveModule_(id);
        if (place.second != module) {
            continue;
        }
        // The node is named by the full id, which arrows refer to, and shows the shortened label.
        text += "        \"" + id + "\" [shape=box, label=\"" + place.first + "\"];\n";
        for (IServiceDependency* dependency : service->getDependencies()) {
            generateWire_(text, drawn, 8, id, *dependency, module, true);
        }
    }
    text += "    }\n\n";
}

// An arrow is written once: inside its module when both ends are in it, else at the top level.
void ApplicationContext::generateWire_(std::string& text, std::set<std::string>& drawn,
                                       std::size_t indent, const std::string& from,
                                       const IServiceDependency& dependency,
                                       const std::string& module, bool inside) {
    const std::string pad(indent, ' ');
    if (const ServicePtr target = dependency.getService()) {
        const std::string targetId = target->getId();
        // Drawing from "net" to a target in "utils": the net cluster pass (inside true) sees false
        // != true and skips it, and the top-level pass (inside false) draws it.
        if ((resolveModule_(targetId).second == module) != inside) {
            return;
        }
        text += pad + "\"" + from + "\" -> \"" + targetId + "\"" +
                (dependency.isOptional() ? " [style=dotted]" : "") + ";\n";
        return;
    }
    // An unresolved dependency points at a node named after its type, drawn red and placed by the
    // type name's module.
    const std::string type = to_string(dependency.getType());
    const auto place = resolveModule_(type);
    if ((place.second == module) != inside) {
        return;
    }
    text += pad + "\"" + from + "\" -> \"" + type + "\"" +
            (dependency.isOptional() ? "[style=dotted, color=\"red\"]" : "[color=\"red\"]") + ";\n";
    // drawn spans the whole graph, so each unresolved type's node is written only once, though
    // every red arrow to it is written.
    if (!drawn.insert(type).second) {
        return;
    }
    text +=
        pad + "subgraph cluster" + system::util::to_string(moduleClusters_[place.second]) + " {\n";
    text += pad + "    \"" + type + "\" [shape=box, style=filled, color=\".7 .3 1.0\", label=\"" +
            place.first + "\"];\n";
    text += pad + "}\n";
}

}  // namespace vexa::context
