// The registry and life-cycle manager of services, as the services' owners see it.
#pragma once

#include <string>
#include <typeindex>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "context/i_service.h"

namespace vexa::context {

class IContext {
public:
    virtual ~IContext() = default;
    // Empty when no service has the id.
    virtual boost::shared_ptr<IService> getService(const std::string& id) = 0;
    // The first registered provider of the type, or empty.
    virtual boost::shared_ptr<IService> getService(const std::type_index& type) = 0;
    virtual std::vector<boost::shared_ptr<IService>> getServices() = 0;
    // Every provider of the type: the first registered, then the others, most recent first.
    virtual std::vector<boost::shared_ptr<IService>> getServices(const std::type_index& type) = 0;
    virtual IContext& addService(boost::shared_ptr<IService> service) = 0;
    virtual IContext& removeService(boost::shared_ptr<IService> service) = 0;
    virtual IContext& clearServices() = 0;
    virtual bool startService(const std::string& id) = 0;
    virtual bool startService(boost::shared_ptr<IService> service) = 0;
    virtual bool startServices(const std::type_index& type) = 0;
    virtual bool startServices() = 0;
    virtual bool stopService(boost::shared_ptr<IService> service) = 0;
    virtual bool stopService(const std::string& id) = 0;
    virtual void stopServices(const std::type_index& type) = 0;
    virtual void stopServices() = 0;
    // Groups services whose ids start with one of the prefixes into a module of the graph.
    virtual IContext& defineModule(const std::string& name,
                                   const std::vector<std::string>& prefixes) = 0;
    // The services as a Graphviz DOT graph.
    virtual std::string generateDotGraph() = 0;
};

}  // namespace vexa::context
