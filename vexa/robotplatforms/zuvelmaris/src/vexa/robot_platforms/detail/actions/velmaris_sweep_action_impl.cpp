/*
 * Implements the sweep-specific operations and defines the stage texts. Each operation forwards
 * one client request, with the action's id or, for the map queries, with the sweep map kind.
 */
#include "vexa/robot_platforms/detail/actions/velmaris_sweep_action_impl.h"

#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {

namespace lp = features::location_provider;

// The texts the controller sends as sweep stages; callers compare getStage() results against them.
const std::string SweepStage::begin = "SWEEP_BEGIN";
const std::string SweepStage::sweeping = "SWEEP_SWEEPING";
const std::string SweepStage::relocalization = "SWEEP_RELOCALIZATION";
const std::string SweepStage::backToCharge = "SWEEP_BACKTOCHARGE";
const std::string SweepStage::backHome = "SWEEP_BACKHOME";
// Unlike the others, the completed stage has no SWEEP_ prefix; the empty action also reports it.
const std::string SweepStage::complete = "ActionComplete";

void VelmarisSweepActionImpl::pause() {
    call(&VelmarisAsyncClient::asyncPause, actionId_);
}

void VelmarisSweepActionImpl::resume() {
    call(&VelmarisAsyncClient::asyncResume, actionId_);
}

std::vector<lp::MapType> VelmarisSweepActionImpl::getAvailableSweepMaps() {
    // A fixed list, while the type given to the map queries below is still forwarded to the
    // controller as it is.
    return {lp::MapTypeBitmap8Bit};
}

lp::Map VelmarisSweepActionImpl::getSweepMap(lp::MapType type, lp::RectangleF area) {
    return call(&VelmarisAsyncClient::asyncGetMap, type, area, lp::MapKindSweepMap);
}

lp::RectangleF VelmarisSweepActionImpl::getSweepMapArea(lp::MapType type) {
    return call(&VelmarisAsyncClient::asyncGetKnownArea, type, lp::MapKindSweepMap);
}

int VelmarisSweepActionImpl::getSweepTime() {
    return call(&VelmarisAsyncClient::asyncGetSweepTimeById, actionId_);
}

float VelmarisSweepActionImpl::getSweepArea() {
    return call(&VelmarisAsyncClient::asyncGetSweepAreaById, actionId_);
}

}  // namespace vexa::robot_platforms::detail
