// The operations both platforms build from the same awaited calls (manual relocalisation and the
// firmware update), answered by a stand-in client and checked through either platform:
//
//     std::vector<std::string> asked;
//     answer_shared_operations(*client_, asked);
//     ... platform_.recoverLocalizationByManual(...) and friends append to `asked` ...
//     expect_shared_operation_results(platform_);
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/fake_async_client.h"

namespace vexa::robot_platforms::test {

// Manual relocalisation and its cancel append "manual <width>" and "cancel manual" to `asked`;
// the status reads paused, the firmware update starts, its progress reads 40 and the new
// version "2.0".
inline void answer_shared_operations(vexa::test::FakeAsyncClient& client,
                                     std::vector<std::string>& asked) {
    using detail::VelmarisAsyncClient;
    using vexa::test::FakeAsyncClient;
    client.on(&VelmarisAsyncClient::asyncRecoverlocalizationbymanual,
              [&asked](const features::location_provider::RectangleF& area,
                       const features::motion_planner::RecoverLocalizationOptions&,
                       FakeAsyncClient::Completion<detail::Void> done) {
                  asked.push_back("manual " + std::to_string(area.width()));
                  done(boost::system::error_code());
              });
    client.on(&VelmarisAsyncClient::asyncCancelManualReLocalization,
              [&asked](FakeAsyncClient::Completion<detail::Void> done) {
                  asked.push_back("cancel manual");
                  done(boost::system::error_code());
              });
    client.on(&VelmarisAsyncClient::asyncGetManualReLocalizationStatus,
              FakeAsyncClient::succeedWith(core::ActionStatusPaused));
    client.on(&VelmarisAsyncClient::asyncStartFirmwareUpdate, FakeAsyncClient::succeedWith(true));
    detail::objects::UpdateProgress progress;
    progress.currentStepProgress = 40;
    client.on(&VelmarisAsyncClient::asyncGetFirmwareUpdateProgress,
              FakeAsyncClient::succeedWith(progress));
    detail::objects::UpdateInfo info;
    info.newVersion = "2.0";
    client.on(&VelmarisAsyncClient::asyncGetUpdateInfo, FakeAsyncClient::succeedWith(info));
}

// The readings answer_shared_operations gives, as the platform returns them.
template <class Platform>
void expect_shared_operation_results(Platform& platform) {
    EXPECT_EQ(platform.getManualReLocalizationStatus(), core::ActionStatusPaused);
    EXPECT_TRUE(platform.startFirmwareUpdate());
    EXPECT_EQ(platform.getFirmwareUpdateProgress().currentStepProgress, 40u);
    EXPECT_EQ(platform.getUpdateInfo().newVersion, "2.0");
}

}  // namespace vexa::robot_platforms::test
