// Downloads what the controller knows of its map as one CompositeMap, layer by layer, over any
// transport's asynchronous client. One request at a time, each awaited on the calling thread in
// periods that a progress callback sets and may cancel between:
//
//     CompositeMapGetter getter(CompositeMapGetter::argument_t(client), nullptr);
//     boost::shared_ptr<CompositeMap> map = getter.getCompositeMap();
//
// A refusal of an item (unsupported, forbidden, not found) leaves that item out or empty; other
// failures throw and drop what was fetched.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/optional/optional_fwd.hpp>
#include <boost/shared_ptr.hpp>

#include "features/artifact_provider/artifact_usage.h"
#include "vexa/robot_platforms/detail/velmaris_records_fwd.h"

namespace vexa::robot_platforms::detail {
class VelmarisAsyncClient;
}  // namespace vexa::robot_platforms::detail

namespace vexa::robot_platforms::objects {

class CompositeMap;
class GridMapLayer;
class ImageFeaturesMapLayer;
class LineMapLayer;
class PointsMapLayer;
class PoseMapLayer;
class RectangleAreaMapLayer;

class CompositeMapGetter {
public:
    // How a caller follows, bounds and cancels a download. All three operations are called on
    // the downloading thread only; a callback cancelled from another thread makes its flag safe
    // to read concurrently.
    class ProgressCallbackBase {
    public:
        ProgressCallbackBase(unsigned int waitPeriods, unsigned int waitPeriodMs);
        virtual ~ProgressCallbackBase();

        // Polled before each item and before each wait period.
        virtual bool isCompositeMapGetterCancelRequested() const;
        // The bound of one wait: `periods` periods of `periodMs` milliseconds each.
        virtual void getWaitTimeForCompositeMapGetter(unsigned int& periods,
                                                      unsigned int& periodMs) const;
        // Told the text of each item before it is fetched ("Progess" is the established name).
        virtual void onCompositeMapGetterProgessItemInGetting(const std::string& item);

    private:
        unsigned int waitPeriods_;
        unsigned int waitPeriodMs_;
    };

    // 300 periods of 100 ms: a wait lasts at most 30 s. Never cancels.
    static ProgressCallbackBase s_defaultProgressCb;

    struct argument_t {
        explicit argument_t(
            const boost::shared_ptr<robot_platforms::detail::VelmarisAsyncClient>& client);

        boost::shared_ptr<robot_platforms::detail::VelmarisAsyncClient> client;
    };

    enum AsyncResultWaitResult {
        Ok = 0,
        // The controller answered that the item is unsupported, forbidden or not found.
        Failed = 1,
        // The callback asked to stop before the answer came.
        Cancelled = 2,
    };

    // A null callback selects s_defaultProgressCb. The callback is not owned and must outlive
    // the getter. Nothing is sent here.
    CompositeMapGetter(const argument_t& argument, ProgressCallbackBase* progressCb);
    ~CompositeMapGetter();

    CompositeMapGetter(const CompositeMapGetter&) = delete;
    CompositeMapGetter& operator=(const CompositeMapGetter&) = delete;

    // The new map, or an empty pointer when a cancel was seen. The platform's exceptions of the
    // awaited requests that are not absorbed as refusals pass through.
    boost::shared_ptr<CompositeMap> getCompositeMap();
    // Never throws: on an empty result `errorText` says why ("canceled.", the exception's text,
    // or "unknown exception."); it is emptied otherwise.
    boost::shared_ptr<CompositeMap> getCompositeMap(std::string& errorText);

private:
    using MapType = features::location_provider::MapType;
    using MapKind = features::location_provider::MapKind;
    using RectangleF = features::location_provider::RectangleF;

    struct Step;

    // False, without announcing the item, when a cancel is requested.
    bool checkAndSetItemInGetting_(const std::string& item);
    // Calls the client operation with the arguments and waits for its answer into `value`, in
    // the callback's periods; see the source for the outcomes.
    template <class T, class Operation, class... Args>
    AsyncResultWaitResult request_(T& value, Operation operation, const Args&... args);

    // The controller's feature map kinds (the points map alone when it refuses to name them), as
    // one step each for the kinds that have a feature map; maps bounded by `area`.
    std::vector<Step> featureMapSteps_(const RectangleF& area);
    // The steps, one item each. A layer step whose fetch fails returns the bare layer (type and
    // usage only) when `keep` is set, else an empty pointer.
    RectangleF getKnownArea(MapType type, MapKind kind);
    bool getMapKinds(std::vector<MapKind>& kinds);
    boost::shared_ptr<GridMapLayer> getGridMapLayer(MapKind kind, const std::string& usage,
                                                    const RectangleF* area, bool keep);
    boost::shared_ptr<PointsMapLayer> getPointsMapLayer(MapKind kind, const std::string& usage,
                                                        const RectangleF* area, bool keep);
    boost::shared_ptr<ImageFeaturesMapLayer> getImageFeaturesMapLayer(MapKind kind,
                                                                      const std::string& usage,
                                                                      const RectangleF* area,
                                                                      bool keep);
    boost::shared_ptr<RectangleAreaMapLayer> getRectangleAreaMapLayer(MapKind kind,
                                                                      const std::string& usage,
                                                                      const RectangleF* area,
                                                                      bool keep);
    boost::shared_ptr<LineMapLayer> getLineMapLayer(
        features::artifact_provider::ArtifactUsage usage, const std::string& usageText, bool keep);
    boost::shared_ptr<PoseMapLayer> getHomeDockPoseMapLayer();
    boost::shared_ptr<PoseMapLayer> getPOIMapLayer();

    // The map of `type` and `kind` within `area` (the known area when null); an empty handle
    // when it did not come.
    features::location_provider::Map fetchMap_(MapType type, MapKind kind, const RectangleF* area);

    void clearAll_();

    argument_t argument_;
    ProgressCallbackBase* progressCb_;
};

}  // namespace vexa::robot_platforms::objects
