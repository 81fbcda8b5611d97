// A motion the robot carries out, as a copyable handle over the implementation the platform
// built for it. Test a handle with operator bool (or isEmpty) before calling anything else.
#pragma once

#include <cstdint>
#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "core/action_status.h"
#include "system/object_handle.h"

namespace vexa::core {
namespace detail {

class ActionImpl : public boost::enable_shared_from_this<ActionImpl>, private boost::noncopyable {
public:
    virtual ~ActionImpl();

    virtual ActionStatus getStatus() = 0;
    virtual std::string getStage() = 0;
    virtual float getProgress() = 0;
    virtual void cancel() = 0;
    // Blocks until the action reaches a final status and returns it.
    virtual ActionStatus waitUntilDone() = 0;
    virtual bool isEmpty() const = 0;
    virtual std::int32_t getActionId() = 0;
    virtual std::string getActionName() = 0;
    virtual std::string getReason() = 0;
};

}  // namespace detail

// Every operation but isEmpty and operator bool requires a handle that holds an implementation.
class Action : public system::ObjectHandle<Action, detail::ActionImpl> {
public:
    Action();
    explicit Action(const boost::shared_ptr<detail::ActionImpl>& impl);
    Action(const Action& other);
    Action& operator=(const Action& other);
    ~Action();

    ActionStatus getStatus() const;
    float getProgress() const;
    void cancel() const;
    ActionStatus waitUntilDone() const;
    std::int32_t getActionId() const;
    std::string getActionName() const;
    std::string getReason() const;

    // True for a handle without implementation, else the implementation's answer.
    bool isEmpty() const;
    // True only for a handle whose implementation stands for a real action.
    explicit operator bool() const;
};

}  // namespace vexa::core
