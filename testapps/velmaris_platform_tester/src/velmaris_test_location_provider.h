// The exerciser's location suite: manual relocalisation, map types, map reads and uploads, known
// areas, clearing, location and pose, the localisation and map-update switches and the
// localisation quality, checks 37.1 to 51.1. Its map cases build the same walled arena as the
// conformance suite before they read or upload.
#pragma once

#include <initializer_list>

#include <boost/function.hpp>
#include <vector>

#include "core/pose.h"
#include "features/location_provider/map.h"
#include "velmaris_base_test.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

class VelmarisTestLocationProvider : public VelmarisBaseTest {
public:
    VelmarisTestLocationProvider();
    ~VelmarisTestLocationProvider();

    bool run() override;

private:
    typedef vexa::features::location_provider::MapKind MapKind;

    // One step of a switch case: the call, the value it must give, the reason when it does not.
    struct SwitchStep {
        boost::function<bool()> call;
        bool expected;
        const char* reason;
    };
    // The reasons of an accepted or refused upload with a pose whose map or pose is not right.
    struct UploadOutcomeTexts {
        const char* mapWrong;
        const char* poseWrong;
        const char* bothWrong;
    };

    // Entries, in the order run() calls them.
    bool testRecoverLocByManual();
    bool testgetAvailableMaps();
    bool testgetMap();
    bool testsetMap();
    bool testgetKnownArea();
    bool testclearMap();
    bool testgetLocation();
    bool testgetPose();
    bool testsetPose();
    bool testgetMapLocalization();
    bool testsetMapLocalization();
    bool testgetMapUpdate();
    bool testsetMapUpdate();
    bool testgetLocalizationQuality();

    // Groups and their cases.
    bool testGetMapExplorermap();
    bool testGetMapSweepmap();
    bool testSetMap();
    bool testSetMapExplorerPartially();
    bool testSetMapExplorer();
    bool testSetMapSweepPartially();
    bool testSetMapSweep();
    bool testSetMapP();
    bool testSetMapPExplorerPartially();
    bool testSetMapPExplorer();
    bool testSetMapPSweepPartially();
    bool testSetMapPSweep();
    bool testGetKnownAreaExplorermap();
    bool testGetKnownAreaSweepmap();
    bool testClearMap();
    bool testClearMapByMapKind();
    bool testClearMapExplorermap();
    bool testClearMapSweepmap();
    bool testSetMapLocalizationF();
    bool testSetMapLocalizationT();
    bool testSetMapUpdateF();
    bool testSetMapUpdateT();

    // Clears map kind 0, walls the arena and drives once around inside it; false when the loop
    // has not ended within the poll limit.
    bool initMapEnv();
    bool allZero(const std::vector<unsigned char>& bytes);

    // Shared bodies of the cases that differ only in kind and texts.
    bool getMapCase(MapKind kind, bool cellsMustHoldData, const FailReason (&reasons)[3]);
    bool getKnownAreaCase(MapKind kind, const char* emptyText);
    bool clearMapCase(bool cleared, MapKind kind, const FailReason& refused, const char* remainder);
    bool setSweepMapCase(bool partially, const FailReason& accepted, const char* changed);
    bool setMapAndPoseSweepCase(bool partially, const FailReason& accepted,
                                const UploadOutcomeTexts& texts);
    // The move before each upload with a pose: to (1, 1), the pose it ended in, switches off.
    // False, with nothing switched, when the move does not end within the poll limit.
    bool preparatoryMove(vexa::core::Pose& prePose);
    bool uploadOutcome(bool placed, bool alike, const vexa::core::Pose& prePose,
                       const UploadOutcomeTexts& texts);
    // Runs the steps in order; the first that does not give its value fails the case.
    bool switchSteps(std::initializer_list<SwitchStep> steps);
    // Localisation and map update (kind 0) back on.
    void restoreSwitches();

    vexa::robot_platforms::VelmarisCorePlatform platform;
};
