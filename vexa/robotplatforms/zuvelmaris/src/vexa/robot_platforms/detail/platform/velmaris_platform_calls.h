// The operations that either platform carries out itself rather than through a feature: manual
// relocalisation, the firmware update and the composite-map download, each over the platform's
// client. A platform implementation derives from it and offers them under the same names.
#pragma once

#include <boost/shared_ptr.hpp>

#include "core/action_status.h"
#include "vexa/robot_platforms/detail/velmaris_client_calls.h"
#include "vexa/robot_platforms/detail/velmaris_records_fwd.h"

namespace vexa::robot_platforms::objects {
class CompositeMap;
}

namespace vexa::robot_platforms::detail {

class VelmarisPlatformCalls : protected VelmarisClientCalls {
public:
    typedef features::location_provider::RectangleF RectangleF;

    explicit VelmarisPlatformCalls(const boost::shared_ptr<VelmarisAsyncClient>& client);

    // One awaited call each, 30 s.
    void recoverLocalizationByManual(
        const RectangleF& area,
        const features::motion_planner::RecoverLocalizationOptions& options);
    void cancelManualReLocalization();
    core::ActionStatus getManualReLocalizationStatus();
    bool startFirmwareUpdate();
    objects::UpdateProgress getFirmwareUpdateProgress();
    objects::UpdateInfo getUpdateInfo();
    // The controller's composite map, downloaded with the getter's default progress (which never
    // cancels); OperationFailException "operation fail" when the download ends without a map.
    robot_platforms::objects::CompositeMap getCompositeMap();
};

}  // namespace vexa::robot_platforms::detail
