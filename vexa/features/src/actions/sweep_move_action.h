// The action of a sweep (cleaning) run: a move that can be paused and resumed and that reports
// its stage, the maps it sweeps, the swept area and the sweep time.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "actions/move_action.h"
#include "features/location_provider/map.h"

namespace vexa::actions {
namespace detail {

class SweepMoveActionImpl : public MoveActionImpl {
public:
    SweepMoveActionImpl();
    ~SweepMoveActionImpl() override;

    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual std::vector<features::location_provider::MapType> getAvailableSweepMaps() = 0;
    virtual features::location_provider::Map getSweepMap(
        features::location_provider::MapType type,
        features::location_provider::RectangleF area) = 0;
    virtual features::location_provider::RectangleF getSweepMapArea(
        features::location_provider::MapType type) = 0;
    virtual int getSweepTime() = 0;
    virtual float getSweepArea() = 0;
};

}  // namespace detail

// Every operation but isEmpty and operator bool requires a handle that holds a sweep
// implementation.
class SweepMoveAction : public MoveAction {
public:
    typedef detail::SweepMoveActionImpl ImplType;

    SweepMoveAction();
    explicit SweepMoveAction(const boost::shared_ptr<detail::SweepMoveActionImpl>& impl);
    SweepMoveAction(const SweepMoveAction& other);
    SweepMoveAction& operator=(const SweepMoveAction& other);
    ~SweepMoveAction();

    void pause() const;
    void resume() const;
    // The only handle that reaches the stage of its action.
    std::string getStage() const;
    std::vector<features::location_provider::MapType> getAvailableSweepMaps() const;
    features::location_provider::Map getSweepMap(
        features::location_provider::MapType type,
        features::location_provider::RectangleF area) const;
    features::location_provider::RectangleF getSweepMapArea(
        features::location_provider::MapType type) const;
    // Hides MoveAction::getRunTime and reaches the same operation, but needs a sweep
    // implementation.
    int getRunTime() const;
    int getSweepTime() const;
    float getSweepArea() const;
};

}  // namespace vexa::actions
