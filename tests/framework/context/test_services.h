// Services for the context tests: each records its starts and stops in a shared journal, provides
// the interfaces it is told to, and depends on interfaces through simple dependency objects.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "context/base_service.h"

namespace vexa::context::test {

// Interface types that services provide and depend on.
struct IA {};
struct IB {};
struct IC {};
struct ID {};
struct INobody {};

class Journal {
public:
    void add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> lines;
        lines.swap(lines_);
        return lines;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class TestDependency : public IServiceDependency {
public:
    TestDependency(std::string name, std::type_index type, bool optional)
        : name_(std::move(name)), type_(type), optional_(optional) {}
    std::string getName() const override { return name_; }
    std::type_index getType() const override { return type_; }
    bool isOptional() const override { return optional_; }
    boost::shared_ptr<IService> getService() const override { return service_; }
    void setService(boost::shared_ptr<IService> service) override { service_ = std::move(service); }

private:
    std::string name_;
    std::type_index type_;
    bool optional_;
    boost::shared_ptr<IService> service_;
};

// The type name the context gives TestService (its ids are this name, "#" and a number).
inline const std::string kTestServiceType = "vexa.context.test.TestService";

class TestService : public BaseService<TestService> {
public:
    // An empty id leaves the id to the context.
    TestService(Journal& journal, const std::string& id) : journal_(journal), name_(id) {
        if (!id.empty()) {
            setId(id);
        }
    }

    template <typename I>
    TestService& provides() {
        addProvidedType<I>();
        return *this;
    }
    template <typename I>
    TestService& dependsOn(bool optional = false) {
        dependencies_.push_back(std::make_unique<TestDependency>(
            std::string("needs ") + typeid(I).name(), typeid(I), optional));
        getDependencies().push_back(dependencies_.back().get());
        return *this;
    }

    std::function<bool()> startHook = [] { return true; };
    std::function<bool()> stopHook = [] { return true; };

protected:
    // The hooks run under the service's own mutex, so they journal the name given at
    // construction instead of calling getId.
    bool onStart() override {
        journal_.add("start " + name_);
        return startHook();
    }
    bool onStop() override {
        journal_.add("stop " + name_);
        return stopHook();
    }

private:
    Journal& journal_;
    const std::string name_;
    std::vector<std::unique_ptr<TestDependency>> dependencies_;
};

inline boost::shared_ptr<TestService> make_service(Journal& journal, const std::string& id) {
    return boost::make_shared<TestService>(journal, id);
}

}  // namespace vexa::context::test
