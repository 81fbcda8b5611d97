// The action every motion operation returns: besides the common action operations (status,
// progress, cancel, wait) it reports the remaining path, the remaining milestones and the run
// time. The platform supplies the implementation.
#pragma once

#include <boost/shared_ptr.hpp>

#include "core/action.h"
#include "features/motion_planner/path.h"

namespace vexa::actions {
namespace detail {

class MoveActionImpl : public core::detail::ActionImpl {
public:
    MoveActionImpl();
    ~MoveActionImpl() override;

    virtual features::motion_planner::Path getRemainingPath() = 0;
    virtual features::motion_planner::Path getRemainingMilestones() = 0;
    virtual int getRunTime() = 0;
};

}  // namespace detail

// Every operation but isEmpty and operator bool requires a handle that holds an implementation
// of this kind; exceptions of the implementation reach the caller unchanged.
class MoveAction : public core::Action {
public:
    typedef detail::MoveActionImpl ImplType;

    MoveAction();
    explicit MoveAction(const boost::shared_ptr<detail::MoveActionImpl>& impl);
    MoveAction(const MoveAction& other);
    MoveAction& operator=(const MoveAction& other);
    ~MoveAction();

    features::motion_planner::Path getRemainingPath() const;
    features::motion_planner::Path getRemainingMilestones() const;
    int getRunTime() const;
};

}  // namespace vexa::actions
