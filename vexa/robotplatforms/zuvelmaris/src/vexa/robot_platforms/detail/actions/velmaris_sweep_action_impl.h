// The action of a sweep run over the asynchronous client: the move queries plus pause, resume and
// the sweep's own figures, each one awaited request about the action's id (30000 ms).
#pragma once

#include <string>
#include <vector>

#include "actions/sweep_move_action.h"
#include "vexa/robot_platforms/detail/actions/velmaris_move_action_impl.h"

namespace vexa::robot_platforms::detail {

// The stage texts a sweep reports; getStage() passes the controller's text through unchanged.
struct SweepStage {
    static const std::string begin;
    static const std::string sweeping;
    static const std::string relocalization;
    static const std::string backToCharge;
    static const std::string backHome;
    static const std::string complete;
};

class VelmarisSweepActionImpl
    : public VelmarisMoveActionBase<actions::detail::SweepMoveActionImpl> {
public:
    using VelmarisMoveActionBase::VelmarisMoveActionBase;

    void pause() override;
    void resume() override;
    // Always the one bitmap map, without asking the controller.
    std::vector<features::location_provider::MapType> getAvailableSweepMaps() override;
    // Both ask for the sweep map (kind 10) whatever type is passed.
    features::location_provider::Map getSweepMap(
        features::location_provider::MapType type,
        features::location_provider::RectangleF area) override;
    features::location_provider::RectangleF getSweepMapArea(
        features::location_provider::MapType type) override;
    int getSweepTime() override;
    float getSweepArea() override;
};

// Instantiated once, with the move operations, in velmaris_move_action_impl.cpp.
extern template class VelmarisMoveActionBase<actions::detail::SweepMoveActionImpl>;

}  // namespace vexa::robot_platforms::detail
