// Mock services for the application-context cases: every query is programmed by the case; start
// and stop behave like a service that is either stopped or running by re-programming the mock's
// own status answer.
#pragma once

#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include <gmock/gmock.h>
#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include "context/i_service.h"
#include "context/i_service_dependency.h"

namespace vexa::context::test {

class MockIService : public IService {
public:
    MOCK_METHOD(std::string, getId, (), (const, override));
    MOCK_METHOD(void, setId, (const std::string&), (override));
    MOCK_METHOD(std::string, getType, (), (const, override));
    MOCK_METHOD(const std::vector<std::type_index>&, getProvides, (), (const, override));
    MOCK_METHOD(std::vector<IServiceDependency*>&, getDependencies, (), (override));
    MOCK_METHOD(ServiceStatus, getStatus, (), (const, override));

    // A stopped service becomes running; a running one stays so.
    bool start() override {
        const ServiceStatus status = getStatus();
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (status == ServiceStatusRunning) {
            return true;
        }
        if (status == ServiceStatusStarting || status == ServiceStatusStopping) {
            throw std::runtime_error(
                "Service is starting up or stopping, shouldn't be in this branch");
        }
        if (status != ServiceStatusStopped) {
            throw std::runtime_error("Unexpected branch");
        }
        EXPECT_CALL(*this, getStatus()).WillRepeatedly(testing::Return(ServiceStatusRunning));
        return true;
    }

    // A running service becomes stopped; a stopped one stays so.
    bool stop() override {
        const ServiceStatus status = getStatus();
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (status == ServiceStatusStopped) {
            return true;
        }
        if (status == ServiceStatusStarting || status == ServiceStatusStopping) {
            throw std::runtime_error(
                "Service is starting up or stopping, shouldn't be in this branch");
        }
        if (status != ServiceStatusRunning) {
            throw std::runtime_error("Unexpected branch");
        }
        EXPECT_CALL(*this, getStatus()).WillRepeatedly(testing::Return(ServiceStatusStopped));
        return true;
    }

private:
    boost::mutex mutex_;
};

class MockIServiceDependency : public IServiceDependency {
public:
    MOCK_METHOD(std::string, getName, (), (const, override));
    MOCK_METHOD(std::type_index, getType, (), (const, override));
    MOCK_METHOD(bool, isOptional, (), (const, override));
    MOCK_METHOD(boost::shared_ptr<IService>, getService, (), (const, override));
    MOCK_METHOD(void, setService, (boost::shared_ptr<IService>), (override));
};

}  // namespace vexa::context::test
