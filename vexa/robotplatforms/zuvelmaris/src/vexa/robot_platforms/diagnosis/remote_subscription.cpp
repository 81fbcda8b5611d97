/*
 * Instantiates RemoteSubscription for system-event payloads, matching the header's extern
 * declaration.
 */
#include "core/diagnosis_info_json.h"
#include "vexa/robot_platforms/diagnosis/remote_subscription_impl.h"

namespace vexa::robot_platforms::diagnosis {

template class RemoteSubscription<core::DiagnosisInfoInternalSystemEvent>;

}  // namespace vexa::robot_platforms::diagnosis
