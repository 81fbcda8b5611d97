// Configuration updates at run time. DynamicDispatch is the process-wide dispatcher: components
// register handlers and every update handed to dispatch reaches each of them, in registration
// order, on the caller's thread. DynamicConfig<T> is the component side, used through a derived
// class that registers it once it is built (registerForUpdates below); it picks its sub-document
// from each update by its path ("a:b" walks members a then b), parses it into its options and
// reports them to onDynamicConfigUpdated.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "system/config/config_parser.h"

namespace Json {
class Value;
}

namespace vexa::system::config {

class DynamicDispatch {
public:
    using Handler = boost::function<void(const Json::Value&)>;
    // Keeps one handler registered while it lives. Destroying it disconnects the handler and
    // waits for a call of it that is under way on another thread, so the handler's object may go
    // right after; it must not be destroyed from inside that handler.
    class Registration;

    DynamicDispatch();
    virtual ~DynamicDispatch();
    DynamicDispatch(const DynamicDispatch&) = delete;
    DynamicDispatch& operator=(const DynamicDispatch&) = delete;

    // The process-wide dispatcher, made on first use.
    static boost::shared_ptr<DynamicDispatch> defaultDispatch();

    // Adds a handler that stays until clear(); returns true.
    bool registeHandler(const Handler& handler);
    // Adds a handler that stays until the returned registration is destroyed (or clear()).
    std::unique_ptr<Registration> registerScopedHandler(const Handler& handler);
    // Logs, runs every handler with `config` and logs the time taken; returns true. A handler's
    // exception passes through to the caller.
    bool dispatch(const Json::Value& config);
    // Disconnects every handler.
    void clear();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

class DynamicDispatch::Registration {
public:
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    friend class DynamicDispatch;
    struct State;
    explicit Registration(boost::shared_ptr<State> state);
    boost::shared_ptr<State> state_;
};

namespace detail {

// The ':'-separated member names of a path; empty pieces are kept, an empty path gives none.
std::vector<std::string> split_config_path(const std::string& path);
// The node reached from `config` along `path`, or null when a step finds no object member of
// that name or the node reached is null.
const Json::Value* follow_config_path(const Json::Value& config,
                                      const std::vector<std::string>& path);

}  // namespace detail

// Updates reach a receiver from the moment it registers, on whatever thread dispatches. The base
// cannot register in its own constructor: a dispatch would then call the hook through a virtual
// table and into members that are still being built. So the constructor of the most-derived
// class calls registerForUpdates() as its last statement, once everything the hook or dispatch
// uses is built; until then no update reaches the receiver. Likewise a dispatch may call the hook
// while the receiver is being destroyed, and the base can unregister only in its own destructor,
// after the derived members are gone and the virtual table has changed under the dispatch: the
// most-derived class calls unregister() first in its destructor.
//
//     class Receiver : public DynamicConfig<Options> {
//     public:
//         explicit Receiver(std::string path) : DynamicConfig(std::move(path)) {
//             ...  // build what the hook uses
//             registerForUpdates();
//         }
//         ~Receiver() override { unregister(); }
//         bool onDynamicConfigUpdated(const Options& options) override;
//     };
template <typename T>
class DynamicConfig {
public:
    // Registers nothing yet: see registerForUpdates().
    explicit DynamicConfig(std::string path) : path_(detail::split_config_path(path)) {}

    // Unregisters, if the derived class has not, so no update reaches a destroyed object.
    virtual ~DynamicConfig() { unregister(); }

    DynamicConfig(const DynamicConfig&) = delete;
    DynamicConfig& operator=(const DynamicConfig&) = delete;

    // The hook: receives the published options after each successful update.
    virtual bool onDynamicConfigUpdated(const T& options) {
        (void)options;
        return true;
    }

    // False (options unchanged, hook not called) when the path leads nowhere, the node is null
    // or parsing fails. The staging value is kept between updates, so fields an update leaves
    // out keep their earlier values.
    virtual bool dispatch(const Json::Value& config) {
        const Json::Value* node = detail::follow_config_path(config, path_);
        if (node == nullptr) {
            return false;
        }
        {
            boost::unique_lock<boost::shared_mutex> lock(mutex_);
            if (!ConfigParser<T>::parse(*node, staging_)) {
                return false;
            }
            // Published under the same exclusive hold, so two updates cannot interleave their
            // parse and copy.
            options = staging_;
        }
        return onDynamicConfigUpdated(options);
    }

    // The published options; read by the owner and the hook, normally on the dispatching thread.
    T options;

protected:
    // Registers this receiver with the default dispatcher: from now on every update reaches it.
    // The last call of the most-derived constructor. Does nothing while registered.
    void registerForUpdates() {
        if (registration_) {
            return;
        }
        registration_ = DynamicDispatch::defaultDispatch()->registerScopedHandler(
            [this](const Json::Value& config) { dispatch(config); });
    }

    // Removes this receiver from the dispatcher, waiting for a dispatch of it under way on
    // another thread; no update reaches it afterwards. Not from inside the hook. A second call
    // does nothing.
    void unregister() { registration_.reset(); }

private:
    std::vector<std::string> path_;
    boost::shared_mutex mutex_;
    T staging_;
    std::unique_ptr<DynamicDispatch::Registration> registration_;
};

}  // namespace vexa::system::config
