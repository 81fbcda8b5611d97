// What every feature over the asynchronous client shares: each operation is one awaited call
// (VelmarisClientCalls), and the result forms below turn the awaited value into the operation's
// result within that line:
//
//     bool getSensors(std::vector<ImpactSensorInfo>& sensors) override {
//         return replace(sensors, call(&VelmarisAsyncClient::asyncGetSensors));
//     }
//
// A feature holds nothing but its client, so any number of threads may call it at once. It must
// not be called from inside a completion: the client's worker would wait for its own reply.
#pragma once

#include <utility>

#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "actions/move_action.h"
#include "core/action_caster.h"
#include "vexa/robot_platforms/detail/actions/velmaris_action_factory.h"
#include "vexa/robot_platforms/detail/objects/move_action_info.h"
#include "vexa/robot_platforms/detail/velmaris_client_calls.h"

namespace vexa::robot_platforms::detail {

// Base is the feature's abstract implementation class.
template <class Base>
class VelmarisFeatureImpl : public Base, protected VelmarisClientCalls {
public:
    explicit VelmarisFeatureImpl(boost::shared_ptr<VelmarisAsyncClient> client)
        : VelmarisClientCalls(client) {}

    // A feature needs no setting up and, but for the system resource, no tearing down; both may
    // be called any number of times.
    bool initialize() override { return true; }
    bool finalize() override { return true; }

protected:
    // The action the controller started. It holds its own client pointer, so it outlives the
    // feature.
    actions::MoveAction action(const objects::MoveActionInfo& info) const {
        return VelmarisActionFactory::constructAction(client_, info);
    }

    // The same as the typed view TypedAction; an empty handle when the controller started an
    // action of another kind (which keeps running).
    template <class TypedAction>
    TypedAction narrowedAction(const objects::MoveActionInfo& info) const {
        return core::detail::action_caster<TypedAction>::cast(action(info));
    }

    // Assigns an answer that holds a value and reports whether it did; an empty answer leaves
    // `out` as it was.
    template <class T>
    static bool assignIfPresent(T& out, const boost::optional<T>& answer) {
        if (!answer) {
            return false;
        }
        out = *answer;
        return true;
    }

    // Replaces `out` with the whole answer, dropping what it held.
    template <class T>
    static bool replace(T& out, T answer) {
        out = std::move(answer);
        return true;
    }
};

}  // namespace vexa::robot_platforms::detail
