// A feature of the robot platform (location, motion, artifacts, ...) as a copyable handle over
// the implementation the platform supplies. Typed feature handles derive from Feature and reach
// their own implementation class through feature_caster or a dynamic downcast.
#pragma once

#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "system/object_handle.h"

namespace vexa::core {
namespace detail {

class FeatureImpl : public boost::enable_shared_from_this<FeatureImpl>, private boost::noncopyable {
public:
    virtual ~FeatureImpl();

    // A dotted identifier such as "vexa.features.location_provider".
    virtual std::string featureId() = 0;
    virtual std::string description() = 0;
    virtual std::vector<std::string> dependencies() = 0;
    virtual bool initialize() = 0;
    virtual bool finalize() = 0;
};

}  // namespace detail

// Every operation but construction requires a handle that holds an implementation.
class Feature : public system::ObjectHandle<Feature, detail::FeatureImpl> {
public:
    Feature();
    explicit Feature(const boost::shared_ptr<detail::FeatureImpl>& impl);
    Feature(const Feature& other);
    Feature& operator=(const Feature& other);
    ~Feature();

    std::string featureId() const;
    std::string description() const;
    std::vector<std::string> dependencies() const;
    bool initialize() const;
    bool finalize() const;
};

}  // namespace vexa::core
