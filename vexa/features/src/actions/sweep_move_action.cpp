#include "actions/sweep_move_action.h"

namespace vexa::actions {

using features::location_provider::Map;
using features::location_provider::MapType;
using features::location_provider::RectangleF;
using Impl = detail::SweepMoveActionImpl;

namespace detail {

SweepMoveActionImpl::SweepMoveActionImpl() {}

SweepMoveActionImpl::~SweepMoveActionImpl() {}

}  // namespace detail

SweepMoveAction::SweepMoveAction() {}

SweepMoveAction::SweepMoveAction(const boost::shared_ptr<Impl>& impl) : MoveAction(impl) {}

SweepMoveAction::SweepMoveAction(const SweepMoveAction& other) = default;

SweepMoveAction& SweepMoveAction::operator=(const SweepMoveAction& other) = default;

SweepMoveAction::~SweepMoveAction() {}

void SweepMoveAction::pause() const {
    requireImpl_<Impl>()->pause();
}

void SweepMoveAction::resume() const {
    requireImpl_<Impl>()->resume();
}

std::string SweepMoveAction::getStage() const {
    return requireImpl_<Impl>()->getStage();
}

std::vector<MapType> SweepMoveAction::getAvailableSweepMaps() const {
    return requireImpl_<Impl>()->getAvailableSweepMaps();
}

Map SweepMoveAction::getSweepMap(MapType type, RectangleF area) const {
    return requireImpl_<Impl>()->getSweepMap(type, area);
}

RectangleF SweepMoveAction::getSweepMapArea(MapType type) const {
    return requireImpl_<Impl>()->getSweepMapArea(type);
}

int SweepMoveAction::getRunTime() const {
    return requireImpl_<Impl>()->getRunTime();
}

int SweepMoveAction::getSweepTime() const {
    return requireImpl_<Impl>()->getSweepTime();
}

float SweepMoveAction::getSweepArea() const {
    return requireImpl_<Impl>()->getSweepArea();
}

}  // namespace vexa::actions
