// Depth-camera input of the system resource. Placeholder until the flattening into scans lands:
// the settings never load and frames are dropped.
#include "vexa/robot_platforms/detail/velmaris_system_resource_impl.h"

namespace vexa::robot_platforms::detail {

bool VelmarisSystemResourceImpl::getDepthCamConfig(
    boost::optional<std::map<int, message::depth_camera::DepthCameraTransformParameters>>) {
    return false;
}

void VelmarisSystemResourceImpl::publishDepthCamFrame(
    int, const DepthCameraFrame&, boost::optional<std::map<int, DepthCameraTransformParameters>>) {}

void VelmarisSystemResourceImpl::publishDepthCamFrame(const BitmapMap&) {}

}  // namespace vexa::robot_platforms::detail
