/*
 * Forwards each sweep operation of the handle to the SweepMoveActionImpl it holds, fetched through
 * requireImpl_ with this class's ImplType, and returns its results unchanged. Construction passes
 * the implementation up through MoveAction to Action; the handle adds no fields of its own.
 */
#include "actions/sweep_move_action.h"

namespace vexa::actions {

using features::location_provider::Map;
using features::location_provider::MapType;
using features::location_provider::RectangleF;

namespace detail {

SweepMoveActionImpl::SweepMoveActionImpl() {}

SweepMoveActionImpl::~SweepMoveActionImpl() {}

}  // namespace detail

SweepMoveAction::SweepMoveAction() {
    nameHandleClass_(this);
}

// The pointer to the sweep implementation converts to a pointer to its MoveActionImpl base for
// MoveAction's constructor.
SweepMoveAction::SweepMoveAction(const boost::shared_ptr<ImplType>& impl) : MoveAction(impl) {
    nameHandleClass_(this);
}

SweepMoveAction::SweepMoveAction(const SweepMoveAction& other) = default;

SweepMoveAction& SweepMoveAction::operator=(const SweepMoveAction& other) = default;

SweepMoveAction::~SweepMoveAction() {}

void SweepMoveAction::pause() const {
    requireImpl_<ImplType>()->pause();
}

void SweepMoveAction::resume() const {
    requireImpl_<ImplType>()->resume();
}

std::string SweepMoveAction::getStage() const {
    return requireImpl_<ImplType>()->getStage();
}

std::vector<MapType> SweepMoveAction::getAvailableSweepMaps() const {
    return requireImpl_<ImplType>()->getAvailableSweepMaps();
}

// The map type and area pass through as given; the handle checks neither of them.
Map SweepMoveAction::getSweepMap(MapType type, RectangleF area) const {
    return requireImpl_<ImplType>()->getSweepMap(type, area);
}

RectangleF SweepMoveAction::getSweepMapArea(MapType type) const {
    return requireImpl_<ImplType>()->getSweepMapArea(type);
}

int SweepMoveAction::getRunTime() const {
    return requireImpl_<ImplType>()->getRunTime();
}

int SweepMoveAction::getSweepTime() const {
    return requireImpl_<ImplType>()->getSweepTime();
}

float SweepMoveAction::getSweepArea() const {
    return requireImpl_<ImplType>()->getSweepArea();
}

}  // namespace vexa::actions
