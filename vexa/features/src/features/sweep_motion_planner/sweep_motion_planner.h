// The sweep motion planner: starts sweep (cleaning) runs over the whole map or chosen regions and
// reports the swept area. Only the core platform supplies an implementation.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "actions/sweep_move_action.h"
#include "core/feature.h"
#include "features/sweep_motion_planner/sweep_motion_options.h"

namespace vexa::features {
namespace detail {

class SweepMotionPlannerImpl : public core::detail::FeatureImpl {
public:
    SweepMotionPlannerImpl();
    ~SweepMotionPlannerImpl() override;

    std::string featureId() override;
    std::string description() override;
    std::vector<std::string> dependencies() override;

    virtual float getSweepArea() = 0;
    virtual actions::SweepMoveAction startSweep() = 0;
    virtual actions::SweepMoveAction startRegionSweep(const SweepMotionOptions& options) = 0;
};

}  // namespace detail

// Every operation requires a handle that holds an implementation; exceptions of the
// implementation reach the caller unchanged.
class SweepMotionPlanner : public core::Feature {
public:
    typedef detail::SweepMotionPlannerImpl ImplType;

    SweepMotionPlanner();
    explicit SweepMotionPlanner(const boost::shared_ptr<detail::SweepMotionPlannerImpl>& impl);
    SweepMotionPlanner(const SweepMotionPlanner& other);
    SweepMotionPlanner& operator=(const SweepMotionPlanner& other);
    ~SweepMotionPlanner();

    float getSweepArea() const;
    actions::SweepMoveAction startSweep() const;
    actions::SweepMoveAction startRegionSweep(const SweepMotionOptions& options) const;
};

}  // namespace vexa::features
