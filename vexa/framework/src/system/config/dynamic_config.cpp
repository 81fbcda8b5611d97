/*
 * Implements the dispatcher behind DynamicConfig: a signals2 signal carries each update to its
 * slots in order, and defaultDispatch creates one shared instance on first use. A scoped
 * registration pairs a connection with a gate, so removing a handler waits out a call already
 * under way. The file also holds the path helpers that split "a:b" and walk a JSON document member
 * by member.
 */
#include "system/config/dynamic_config.h"

#include <json/value.h>
#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/once.hpp>

#include "system/util/log_scope.h"
#include "system/util/stop_watch.h"

static vexa::system::util::LogScope s_logger("vexa.system.config.DynamicConfig");

namespace vexa::system::config {

class DynamicDispatch::Impl {
public:
    boost::signals2::signal<void(const Json::Value&)> signal;
};

// The gate lets the registration's destructor wait for calls under way: each call holds it
// shared, the destructor closes it holding it exclusively.
struct DynamicDispatch::Registration::State {
    boost::signals2::scoped_connection connection;
    boost::shared_mutex gate;
    bool open = true;
};

DynamicDispatch::Registration::Registration(boost::shared_ptr<State> state)
    : state_(std::move(state)) {}

// Disconnecting first stops new calls from starting. The exclusive lock then waits for any call
// that already holds the gate shared, and clearing open makes a slot copy that runs later skip the
// handler.
DynamicDispatch::Registration::~Registration() {
    state_->connection.disconnect();
    boost::unique_lock<boost::shared_mutex> lock(state_->gate);
    state_->open = false;
}

namespace {

boost::shared_ptr<DynamicDispatch> g_defaultDispatch;
boost::once_flag g_defaultDispatchOnce = BOOST_ONCE_INIT;

// Written and read with the atomic shared_ptr operations, so that the thread sanitizer sees the
// hand-over that boost::call_once makes through its own atomics.
void createDispatch() {
    boost::atomic_store(&g_defaultDispatch, boost::make_shared<DynamicDispatch>());
}

}  // namespace

DynamicDispatch::DynamicDispatch() : impl_(new Impl) {}

DynamicDispatch::~DynamicDispatch() = default;

boost::shared_ptr<DynamicDispatch> DynamicDispatch::defaultDispatch() {
    // call_once makes concurrent first callers wait until the instance exists, so every caller
    // gets the same dispatcher.
    boost::call_once(g_defaultDispatchOnce, &createDispatch);
    return boost::atomic_load(&g_defaultDispatch);
}

bool DynamicDispatch::registeHandler(const Handler& handler) {
    // The connection is not kept, so only clear() removes this handler; the result is always true.
    impl_->signal.connect(handler);
    return true;
}

std::unique_ptr<DynamicDispatch::Registration> DynamicDispatch::registerScopedHandler(
    const Handler& handler) {
    auto state = boost::make_shared<Registration::State>();
    // The slot holds the state weakly: a slot copy that outlives the registration finds it gone.
    boost::weak_ptr<Registration::State> weakState = state;
    // The lambda captures only a weak pointer, so the signal's slot does not keep the state alive;
    // the Registration is its owner.
    state->connection = impl_->signal.connect([weakState, handler](const Json::Value& config) {
        const boost::shared_ptr<Registration::State> state = weakState.lock();
        if (!state) {
            return;
        }
        // The shared lock is held across the whole handler call, so the destructor's exclusive
        // lock waits until the handler returns; several dispatching threads can still run the
        // handler at once.
        boost::shared_lock<boost::shared_mutex> lock(state->gate);
        if (state->open) {
            handler(config);
        }
    });
    return std::unique_ptr<Registration>(new Registration(std::move(state)));
}

bool DynamicDispatch::dispatch(const Json::Value& config) {
    s_logger.info_out("config updated, dispatching...");
    const util::StopWatch watch;
    // Slots run in connection order on this thread; an exception from one skips the rest and the
    // second log line.
    impl_->signal(config);
    s_logger.info_out("dispatch done. cost: %lluus.",
                      static_cast<unsigned long long>(watch.usSinceStart()));
    return true;
}

void DynamicDispatch::clear() {
    // Scoped registrations cut here still own their state, and destroying them later disconnects
    // again harmlessly.
    impl_->signal.disconnect_all_slots();
}

namespace detail {

std::vector<std::string> split_config_path(const std::string& path) {
    std::vector<std::string> names;
    if (path.empty()) {
        return names;
    }
    std::string::size_type start = 0;
    for (;;) {
        // For "a::" this gives "a", "" and "". Once no colon remains, colon - start with npos
        // takes the rest of the string.
        const std::string::size_type colon = path.find(':', start);
        names.push_back(path.substr(start, colon - start));
        if (colon == std::string::npos) {
            return names;
        }
        start = colon + 1;
    }
}

const Json::Value* follow_config_path(const Json::Value& config,
                                      const std::vector<std::string>& path) {
    const Json::Value* node = &config;
    // A null document skips the walk, and an empty path returns the document itself unless it is
    // null.
    if (!config.isNull()) {
        for (const std::string& name : path) {
            if (!node->isObject() || !node->isMember(name)) {
                return nullptr;
            }
            node = &(*node)[name];
        }
    }
    // A member that is present with a null value counts as absent too.
    return node->isNull() ? nullptr : node;
}

}  // namespace detail

}  // namespace vexa::system::config
