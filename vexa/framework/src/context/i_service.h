// A long-lived component with an id, a dotted type name, the interface types it can stand for,
// its dependencies on other services and a start/stop life cycle. Services are held as
// boost::shared_ptr<IService> and registered with an application context, which starts them after
// the services they depend on.
#pragma once

#include <cstdint>
#include <string>
#include <typeindex>
#include <vector>

#include "context/i_service_dependency.h"

namespace vexa::context {

enum ServiceStatus : int32_t {
    ServiceStatusStopped = 0,
    // Only while the start hook runs.
    ServiceStatusStarting = 1,
    ServiceStatusRunning = 2,
    // Only while the stop hook runs.
    ServiceStatusStopping = 3,
};

class IService {
public:
    virtual ~IService() = default;
    virtual std::string getId() const = 0;
    virtual void setId(const std::string& id) = 0;
    virtual std::string getType() const = 0;
    virtual const std::vector<std::type_index>& getProvides() const = 0;
    // Objects that the concrete service keeps alive.
    virtual std::vector<IServiceDependency*>& getDependencies() = 0;
    virtual ServiceStatus getStatus() const = 0;
    virtual bool start() = 0;
    virtual bool stop() = 0;
};

}  // namespace vexa::context
