// The reusable base of services: id, dotted type name, provided types and the stopped -> running
// status machine. A concrete service T derives from BaseService<T>, declares what it provides in
// its constructor with addProvidedType<I>() and fills in the two hooks onStart and onStop.
#pragma once

#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include "context/i_service.h"
#include "context/type_name.h"
#include "system/util/log_scope.h"
#include "system/util/string_utils.h"

namespace vexa::context {

// start and stop hold the service's mutex while the hooks run, so other threads never see the
// starting or stopping status, and a hook must not call the locked operations of its own service.
template <typename T>
class BaseService : public IService {
public:
    BaseService() : status_(ServiceStatusStopped), logger_(context::to_string(typeid(T))) {}
    BaseService(const BaseService&) = delete;
    BaseService& operator=(const BaseService&) = delete;

    std::string getId() const override {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return id_;
    }

    // Log lines then carry the id, or the type name, "#" and the id when the id does not already
    // start with the type name.
    void setId(const std::string& id) override {
        boost::lock_guard<boost::mutex> lock(mutex_);
        id_ = id;
        const std::string type = getType();
        logger_.setSource(system::util::starts_with(id, type) ? id : type + "#" + id);
    }

    std::string getType() const override { return context::to_string(typeid(T)); }
    const std::vector<std::type_index>& getProvides() const override { return provides_; }
    std::vector<IServiceDependency*>& getDependencies() override { return dependencies_; }

    ServiceStatus getStatus() const override {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return status_;
    }

    bool start() override {
        static const Transition kStart{ServiceStatusStopped,        ServiceStatusStarting,
                                       ServiceStatusRunning,        &BaseService::onStart,
                                       "Starting up service...",    "Failed to start service",
                                       "Successfully start service"};
        return change_(kStart);
    }

    bool stop() override {
        static const Transition kStop{ServiceStatusRunning,          ServiceStatusStopping,
                                      ServiceStatusStopped,          &BaseService::onStop,
                                      "Shuting down service...",     "Failed to stop service",
                                      "Successfully stopped service"};
        return change_(kStop);
    }

protected:
    virtual bool onStart() = 0;
    virtual bool onStop() = 0;

    // For the constructors of derived services.
    template <typename I>
    void addProvidedType() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (status_ != ServiceStatusStopped) {
            throw std::runtime_error("Provides can only be modifed at stopped status");
        }
        provides_.emplace_back(typeid(I));
    }

private:
    // One way through the status machine: from a stable status, through the one shown while the
    // hook runs, to the other stable status.
    struct Transition {
        ServiceStatus from;
        ServiceStatus passing;
        ServiceStatus to;
        bool (BaseService::*hook)();
        const char* begin;
        const char* failed;
        const char* done;
    };

    bool change_(const Transition& transition) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (status_ == transition.to) {
            return true;
        }
        if (status_ == ServiceStatusStarting || status_ == ServiceStatusStopping) {
            throw std::runtime_error(
                "Service is starting up or stopping, shouldn't be in this branch");
        }
        if (status_ != transition.from) {
            throw std::runtime_error("Unexpected branch");
        }
        status_ = transition.passing;
        logger_.info_out("%s", transition.begin);
        bool succeeded = false;
        try {
            succeeded = (this->*transition.hook)();
        } catch (...) {
            // The exception passes on, but the service never stays in the passing status.
            status_ = transition.from;
            throw;
        }
        if (!succeeded) {
            status_ = transition.from;
            logger_.error_out("%s", transition.failed);
            return false;
        }
        status_ = transition.to;
        logger_.info_out("%s", transition.done);
        return true;
    }

    mutable boost::mutex mutex_;
    ServiceStatus status_;
    system::util::LogScope logger_;
    std::string id_;
    std::vector<std::type_index> provides_;
    std::vector<IServiceDependency*> dependencies_;
};

}  // namespace vexa::context
