/*
 * Turns the sweep action's operations into requests to the controller's client. Each method hands
 * one VelmarisAsyncClient operation and its arguments to await_request, with kRequestTimeoutMs as
 * the limit, and returns the value that call yields. Pause, resume, sweep time and sweep area are
 * keyed by this action's actionId_. The two map reads ask for the sweep-map kind and are tied to
 * no action.
 */
#include "vexa/robot_platforms/detail/velmaris_sweep_action_impl.h"

#include "vexa/robot_platforms/detail/await_request.h"

namespace vexa::robot_platforms::detail {

namespace lp = features::location_provider;

const std::string SweepStage::begin = "SWEEP_BEGIN";
const std::string SweepStage::sweeping = "SWEEP_SWEEPING";
const std::string SweepStage::relocalization = "SWEEP_RELOCALIZATION";
const std::string SweepStage::backToCharge = "SWEEP_BACKTOCHARGE";
const std::string SweepStage::backHome = "SWEEP_BACKHOME";
// Unlike the other stage texts, the finished stage carries no SWEEP_ prefix.
const std::string SweepStage::complete = "ActionComplete";

void VelmarisSweepActionImpl::pause() {
    await_request<Void>(kRequestTimeoutMs, &VelmarisAsyncClient::asyncPause, client_, actionId_);
}

void VelmarisSweepActionImpl::resume() {
    await_request<Void>(kRequestTimeoutMs, &VelmarisAsyncClient::asyncResume, client_, actionId_);
}

// The list holds one entry, so the 8-bit bitmap is the only type offered here for getSweepMap and
// getSweepMapArea.
std::vector<lp::MapType> VelmarisSweepActionImpl::getAvailableSweepMaps() {
    return {lp::MapTypeBitmap8Bit};
}

// The type and area pass through unchanged. The map kind is fixed to the sweep map, so this never
// reads the other map kinds.
lp::Map VelmarisSweepActionImpl::getSweepMap(lp::MapType type, lp::RectangleF area) {
    return await_request<lp::Map>(kRequestTimeoutMs, &VelmarisAsyncClient::asyncGetMap, client_,
                                  type, area, lp::MapKindSweepMap);
}

lp::RectangleF VelmarisSweepActionImpl::getSweepMapArea(lp::MapType type) {
    return await_request<lp::RectangleF>(kRequestTimeoutMs, &VelmarisAsyncClient::asyncGetKnownArea,
                                         client_, type, lp::MapKindSweepMap);
}

int VelmarisSweepActionImpl::getSweepTime() {
    return await_request<int>(kRequestTimeoutMs, &VelmarisAsyncClient::asyncGetSweepTimeById,
                              client_, actionId_);
}

float VelmarisSweepActionImpl::getSweepArea() {
    return await_request<float>(kRequestTimeoutMs, &VelmarisAsyncClient::asyncGetSweepAreaById,
                                client_, actionId_);
}

}  // namespace vexa::robot_platforms::detail
