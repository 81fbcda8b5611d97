// One dependency of a service on an interface type that another service provides. The context
// resolves it to a registered provider before the dependant starts and clears it when the
// dependant is stopped; how a service makes its dependency objects is its own business.
#pragma once

#include <string>
#include <typeindex>

#include <boost/shared_ptr.hpp>

namespace vexa::context {

class IService;

class IServiceDependency {
public:
    virtual ~IServiceDependency() = default;
    // For logs and graphs.
    virtual std::string getName() const = 0;
    // The type a providing service lists in getProvides.
    virtual std::type_index getType() const = 0;
    // An optional dependency without a provider does not keep its service from starting.
    virtual bool isOptional() const = 0;
    // Empty while unresolved.
    virtual boost::shared_ptr<IService> getService() const = 0;
    // Stores, or with an empty pointer clears, the resolved service.
    virtual void setService(boost::shared_ptr<IService> service) = 0;
};

}  // namespace vexa::context
