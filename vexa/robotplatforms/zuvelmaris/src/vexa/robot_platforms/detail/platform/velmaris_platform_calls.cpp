/*
 * Implements the operations both platforms inherit. Every one except the composite map is a single
 * call on the async client given at construction, made through VelmarisClientCalls::call, and the
 * reply type becomes the method's result. getCompositeMap instead builds a CompositeMapGetter over
 * the same client, runs the download, and copies the resulting map out.
 */
#include "vexa/robot_platforms/detail/platform/velmaris_platform_calls.h"

#include "core/rectangle.h"
#include "features/motion_planner/recover_localization_options.h"
#include "vexa/robot_platforms/detail/objects/update_info.h"
#include "vexa/robot_platforms/detail/objects/update_progress.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"
#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/composite_map_getter.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {

VelmarisPlatformCalls::VelmarisPlatformCalls(const boost::shared_ptr<VelmarisAsyncClient>& client)
    : VelmarisClientCalls(client) {}

// The line-protocol client's completion for this command carries Void, so there is no result to
// return.
void VelmarisPlatformCalls::recoverLocalizationByManual(
    const RectangleF& area, const features::motion_planner::RecoverLocalizationOptions& options) {
    call(&VelmarisAsyncClient::asyncRecoverlocalizationbymanual, area, options);
}

void VelmarisPlatformCalls::cancelManualReLocalization() {
    call(&VelmarisAsyncClient::asyncCancelManualReLocalization);
}

// The controller's status arrives as an ActionStatus and is answered unchanged.
core::ActionStatus VelmarisPlatformCalls::getManualReLocalizationStatus() {
    return call(&VelmarisAsyncClient::asyncGetManualReLocalizationStatus);
}

// The firmware operations answer the controller's reply as it was parsed: a bool, an
// UpdateProgress or an UpdateInfo.
bool VelmarisPlatformCalls::startFirmwareUpdate() {
    return call(&VelmarisAsyncClient::asyncStartFirmwareUpdate);
}

objects::UpdateProgress VelmarisPlatformCalls::getFirmwareUpdateProgress() {
    return call(&VelmarisAsyncClient::asyncGetFirmwareUpdateProgress);
}

objects::UpdateInfo VelmarisPlatformCalls::getUpdateInfo() {
    return call(&VelmarisAsyncClient::asyncGetUpdateInfo);
}

robot_platforms::objects::CompositeMap VelmarisPlatformCalls::getCompositeMap() {
    using robot_platforms::objects::CompositeMapGetter;
    // The getter lives only for this call and shares client_ through argument_t.
    CompositeMapGetter getter(CompositeMapGetter::argument_t(client_), nullptr);
    const boost::shared_ptr<robot_platforms::objects::CompositeMap> map = getter.getCompositeMap();
    // An incomplete download is a failure, never an empty map that reads as the controller's.
    if (!map) {
        throw OperationFailException("operation fail");
    }
    // Copies the downloaded map into the return value; the shared pointer is released on return.
    return *map;
}

}  // namespace vexa::robot_platforms::detail
