/*
 * Fetches a controller's map piece by piece into a CompositeMap. getCompositeMap builds a list of
 * steps, each a progress text and a fetch, and runs them in order. One step reads the known area
 * that bounds the later map requests; another asks which feature map kinds exist and splices one
 * step per kind in before the last step. Every fetch goes through request_, which waits on the
 * client in the callback's periods and turns refusals into Failed, while the layer helpers turn
 * fetched data into typed layers. The getter holds the client and a callback it does not own, both
 * reset on destruction.
 */
#include "vexa/robot_platforms/objects/composite_map_getter.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>

#include <type_traits>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/optional/optional.hpp>

#include "core/line.h"
#include "core/location.h"
#include "core/pose.h"
#include "core/pose_entry.h"
#include "features/location_provider/image_features_map.h"
#include "features/location_provider/map.h"
#include "features/location_provider/map_caster.h"
#include "features/location_provider/points_map.h"
#include "features/location_provider/rectangle_area_map.h"
#include "system/util/uuid.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"
#include "vexa/robot_platforms/detail/velmaris_client_calls.h"
#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"
#include "vexa/robot_platforms/objects/image_features_map_layer.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"
#include "vexa/robot_platforms/objects/points_map_layer.h"
#include "vexa/robot_platforms/objects/pose_map_layer.h"
#include "vexa/robot_platforms/objects/rectangle_area_map_layer.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::objects {

using features::location_provider::ImageFeaturesMap;
using features::location_provider::Map;
using features::location_provider::MapKindDbowMap;
using features::location_provider::MapKindExplorerMap;
using features::location_provider::MapKindMarkerMap;
using features::location_provider::MapKindRectangleAreaMap;
using features::location_provider::MapKindUwbMap;
using features::location_provider::MapTypeBitmap8Bit;
using features::location_provider::MapTypeImageFeatures;
using features::location_provider::MapTypePoints;
using features::location_provider::MapTypeRectangleAreas;
using features::location_provider::PointsMap;
using features::location_provider::RectangleAreaMap;
using features::location_provider::detail::map_caster;
using robot_platforms::detail::VelmarisAsyncClient;

namespace {

// The controller names the feature maps it holds; each name costs a request of up to one whole
// wait, so only this many are looked at (there are three feature map kinds).
constexpr std::size_t kCompositeMapGetterMaxMapKinds = 32;

// The feature maps fetched per reported kind; other kinds are skipped without a request.
struct CompositeMapGetterFeatureItem {
    // The kind as the controller reports it; matched against the answer of getMapKinds.
    features::location_provider::MapKind kind;
    // Progress text announced to the callback before the fetch.
    const char* item;
    // Usage given to the layer; the points kind becomes a points layer, the other kinds image
    // feature layers.
    const char* usage;
};
// Each kind appears once here, so a reported kind yields one step; a kind the controller reports
// twice yields a step each time.
constexpr CompositeMapGetterFeatureItem kCompositeMapGetterFeatureItems[] = {
    {MapKindDbowMap, "dbow map", "dbow"},
    {MapKindMarkerMap, "marker map", "marker"},
    {MapKindUwbMap, "uwb map", "pointsmap"},
};

const char* const kHomeDockName = "home_dock";

// A fresh layer whose type comes from the class's Type constant; a failed fetch with keep set
// returns this bare layer.
template <class Layer>
boost::shared_ptr<Layer> new_composite_map_layer(const std::string& usage) {
    const boost::shared_ptr<Layer> layer = boost::make_shared<Layer>();
    layer->setType(Layer::Type);
    layer->setUsage(usage);
    return layer;
}

// The controller's own name and flags are replaced: the entry is named home_dock with zero flags.
core::PoseEntry home_dock_entry(const core::Pose& pose) {
    core::PoseEntry entry;
    entry.name() = kHomeDockName;
    entry.pose() = pose;
    entry.flags() = 0;
    return entry;
}

// Steps that fetch nothing, or whose fetch failed without keep, return an empty pointer and add no
// layer.
template <class Layer>
void append_if_present(CompositeMap& map, const boost::shared_ptr<Layer>& layer) {
    if (layer) {
        map.maps().push_back(layer);
    }
}

}  // namespace

// One item of the download: announced by its text (a step without one is not announced), then
// fetched; the layer it gives is added when there is one.
struct CompositeMapGetter::Step {
    // Null marks an internal step, which runs without a cancel check and without notifying the
    // callback.
    const char* item;
    // Returns the layer to append, or an empty pointer for none.
    std::function<boost::shared_ptr<MapLayer>()> fetch;
};

CompositeMapGetter::ProgressCallbackBase::ProgressCallbackBase(unsigned int waitPeriods,
                                                               unsigned int waitPeriodMs)
    : waitPeriods_(waitPeriods), waitPeriodMs_(waitPeriodMs) {}

CompositeMapGetter::ProgressCallbackBase::~ProgressCallbackBase() = default;

// The base never cancels; a subclass overrides this to stop between items or between wait periods.
bool CompositeMapGetter::ProgressCallbackBase::isCompositeMapGetterCancelRequested() const {
    return false;
}

void CompositeMapGetter::ProgressCallbackBase::getWaitTimeForCompositeMapGetter(
    unsigned int& periods, unsigned int& periodMs) const {
    periods = waitPeriods_;
    periodMs = waitPeriodMs_;
}

// The base ignores progress texts.
void CompositeMapGetter::ProgressCallbackBase::onCompositeMapGetterProgessItemInGetting(
    const std::string&) {}

// Used by every getter given a null callback, and restored by clearAll_.
CompositeMapGetter::ProgressCallbackBase CompositeMapGetter::s_defaultProgressCb(300, 100);

CompositeMapGetter::argument_t::argument_t(
    const boost::shared_ptr<robot_platforms::detail::VelmarisAsyncClient>& client)
    : client(client) {}

// A null callback falls back to the shared default, so progressCb_ is never null afterwards.
CompositeMapGetter::CompositeMapGetter(const argument_t& argument, ProgressCallbackBase* progressCb)
    : argument_(argument), progressCb_(progressCb ? progressCb : &s_defaultProgressCb) {}

CompositeMapGetter::~CompositeMapGetter() {
    clearAll_();
}

// Points back at the default and drops this getter's hold on the client; the client object itself
// lives on while other holders keep it.
void CompositeMapGetter::clearAll_() {
    progressCb_ = &s_defaultProgressCb;
    argument_.client.reset();
}

boost::shared_ptr<CompositeMap> CompositeMapGetter::getCompositeMap() {
    const boost::shared_ptr<CompositeMap> map = boost::make_shared<CompositeMap>();
    // The known area bounds every map request after the first step.
    RectangleF area;
    // Order matters: the known area comes first because the later lambdas read it by reference,
    // and the rectangle area step stays last because the splice inserts before it.
    std::vector<Step> steps = {
        {"known area of explore map",
         [&] {
             // A refused or cancelled request leaves a default rectangle, and the later requests
             // use that as their bound.
             area = getKnownArea(MapTypeBitmap8Bit, MapKindExplorerMap);
             return nullptr;
         }},
        {"explore map",
         [&] { return getGridMapLayer(MapKindExplorerMap, "explore", &area, true); }},
        {"virtual walls",
         [&] {
             return getLineMapLayer(features::artifact_provider::ArtifactUsageVirtualWall,
                                    "virtual_walls", true);
         }},
        {"virtual tracks",
         [&] {
             return getLineMapLayer(features::artifact_provider::ArtifactUsageVirtualTrack,
                                    "virtual_tracks", true);
         }},
        {"home dock pose", [&] { return getHomeDockPoseMapLayer(); }},
        {"points of interest", [&] { return getPOIMapLayer(); }},
        // Not announced: puts a feature map step per reported kind before the last step.
        {nullptr,
         [&] {
             const std::vector<Step> featureMaps = featureMapSteps_(area);
             // Inserting before end() - 1 places the feature steps after this step and before the
             // rectangle area step; with dbow and uwb reported, the tail becomes dbow map, uwb
             // map, rectangle area map.
             steps.insert(steps.end() - 1, featureMaps.begin(), featureMaps.end());
             return nullptr;
         }},
        {"rectangle area map",
         [&] {
             return getRectangleAreaMapLayer(MapKindRectangleAreaMap, "rectangle_area", &area,
                                             false);
         }},
    };
    // By index: a step may add steps after itself, and it runs as a copy.
    for (std::size_t next = 0; next < steps.size(); ++next) {
        // A copy, because the splice step's insert can reallocate the vector while its fetch is
        // running.
        const Step step = steps[next];
        // A cancel seen before an announced step returns an empty map, and the layers fetched so
        // far are dropped.
        if (step.item != nullptr && !checkAndSetItemInGetting_(step.item)) {
            return {};
        }
        // A cancel inside a fetch comes back only as a missing or bare layer; the next announced
        // step, or the final check, turns it into an empty result.
        append_if_present(*map, step.fetch());
    }

    // A cancel during the last wait left the rectangle areas out; the map is not whole.
    if (progressCb_->isCompositeMapGetterCancelRequested()) {
        return {};
    }
    return map;
}

std::vector<CompositeMapGetter::Step> CompositeMapGetter::featureMapSteps_(const RectangleF& area) {
    std::vector<MapKind> kinds;
    // When the controller refuses or the wait is cancelled, only the points map kind is fetched.
    if (!getMapKinds(kinds)) {
        kinds.assign(1, MapKindUwbMap);
    }
    // Keeps the first kinds in the controller's order; a longer answer loses its tail.
    kinds.resize(std::min(kinds.size(), kCompositeMapGetterMaxMapKinds));
    std::vector<Step> steps;
    for (const MapKind kind : kinds) {
        for (const CompositeMapGetterFeatureItem& feature : kCompositeMapGetterFeatureItems) {
            if (feature.kind != kind) {
                continue;
            }
            steps.push_back(
                {feature.item, [this, kind, feature, &area]() -> boost::shared_ptr<MapLayer> {
                     // The points kind gives a points layer and every other listed kind an image
                     // features layer; keep is false, so a failed fetch adds nothing.
                     if (kind == MapKindUwbMap) {
                         return getPointsMapLayer(kind, feature.usage, &area, false);
                     }
                     return getImageFeaturesMapLayer(kind, feature.usage, &area, false);
                 }});
        }
    }
    return steps;
}

boost::shared_ptr<CompositeMap> CompositeMapGetter::getCompositeMap(std::string& errorText) {
    errorText.clear();
    try {
        boost::shared_ptr<CompositeMap> map = getCompositeMap();
        // An empty map without an exception can only come from a cancel.
        if (!map) {
            errorText = "canceled.";
        }
        return map;
    } catch (const std::exception& e) {
        errorText = e.what();
    } catch (...) {
        errorText = "unknown exception.";
    }
    return {};
}

bool CompositeMapGetter::checkAndSetItemInGetting_(const std::string& item) {
    // Checked before the announcement, so a cancelled item is never reported to the callback as in
    // progress.
    if (progressCb_->isCompositeMapGetterCancelRequested()) {
        return false;
    }
    progressCb_->onCompositeMapGetterProgessItemInGetting(item);
    return true;
}

// One awaited call in the callback's periods, cancel asked before each; a request given up stays
// with the client, whose late answer lands where nobody reads it. A refusal of the item is Failed;
// every other failure, and running out of periods, throws.
template <class T, class Operation, class... Args>
CompositeMapGetter::AsyncResultWaitResult CompositeMapGetter::request_(T& value,
                                                                       Operation operation,
                                                                       const Args&... args) {
    // A holder of another type fails to compile instead of being converted silently.
    static_assert(
        std::is_same<typename robot_platforms::detail::operation_result<Operation>::type, T>::value,
        "the operation delivers another type");
    unsigned int periods = 0;
    unsigned int periodMs = 0;
    // Read once per request, so a callback may change the bound between requests.
    progressCb_->getWaitTimeForCompositeMapGetter(periods, periodMs);
    // The cancel poll captures the callback by reference and is evaluated by awaitCallInPeriods
    // while it waits.
    const ProgressCallbackBase& progress = *progressCb_;
    try {
        boost::optional<T> answer = robot_platforms::detail::awaitCallInPeriods(
            periods, periodMs,
            [&progress] { return progress.isCompositeMapGetterCancelRequested(); },
            argument_.client, operation, args...);
        // An empty optional means the cancel poll ended the wait; value is then left untouched.
        if (!answer) {
            return Cancelled;
        }
        // Only an Ok outcome writes value, so callers see their own initial value on Failed or
        // Cancelled.
        value = std::move(*answer);
        return Ok;
    } catch (const UnsupportedCommandException&) {
        return Failed;
    } catch (const HttpForbiddenException&) {
        return Failed;
    } catch (const HttpNotFoundException&) {
        return Failed;
    }
}

CompositeMapGetter::RectangleF CompositeMapGetter::getKnownArea(MapType type, MapKind kind) {
    RectangleF area;
    // Any outcome but Ok gives a default rectangle, so a refusal and a cancel look the same here.
    return request_(area, &VelmarisAsyncClient::asyncGetKnownArea, type, kind) == Ok ? area
                                                                                     : RectangleF();
}

bool CompositeMapGetter::getMapKinds(std::vector<MapKind>& kinds) {
    // Cleared first, so any outcome but Ok leaves kinds empty.
    kinds.clear();
    std::vector<MapKind> reported;
    if (request_(reported, &VelmarisAsyncClient::asyncGetMapKinds) != Ok) {
        return false;
    }
    kinds = std::move(reported);
    return true;
}

Map CompositeMapGetter::fetchMap_(MapType type, MapKind kind, const RectangleF* area) {
    // A null area would cost an extra known-area request for each map; getCompositeMap passes its
    // area on every call.
    const RectangleF bounds = area ? *area : getKnownArea(MapTypeBitmap8Bit, MapKindExplorerMap);
    Map map;
    // Any outcome but Ok gives a default Map, which the layer helpers test as false.
    if (request_(map, &VelmarisAsyncClient::asyncGetMap, type, bounds, kind) != Ok) {
        return Map();
    }
    return map;
}

boost::shared_ptr<GridMapLayer> CompositeMapGetter::getGridMapLayer(MapKind kind,
                                                                    const std::string& usage,
                                                                    const RectangleF* area,
                                                                    bool keep) {
    const boost::shared_ptr<GridMapLayer> layer = new_composite_map_layer<GridMapLayer>(usage);
    const Map map = fetchMap_(MapTypeBitmap8Bit, kind, area);
    // With keep set, a refused explore map still adds a grid layer that carries only its type and
    // usage.
    if (!map) {
        return keep ? layer : nullptr;
    }
    const Eigen::Vector2f& position = map.getMapPosition();
    // The map's 2-D position becomes the origin, at zero height.
    layer->setOrigin(core::Location(position.x(), position.y(), 0));
    layer->setDimension(map.getMapDimension());
    layer->setResolution(map.getMapResolution());
    // The map data is copied into the layer after dimension and resolution, so these three
    // describe the same grid.
    layer->mapData() = map.getMapData();
    return layer;
}

boost::shared_ptr<PointsMapLayer> CompositeMapGetter::getPointsMapLayer(MapKind kind,
                                                                        const std::string& usage,
                                                                        const RectangleF* area,
                                                                        bool keep) {
    const boost::shared_ptr<PointsMapLayer> layer = new_composite_map_layer<PointsMapLayer>(usage);
    // The fetched generic map is cast to the points form before it is tested and copied.
    const PointsMap points = map_caster<PointsMap>::cast(fetchMap_(MapTypePoints, kind, area));
    if (!points) {
        return keep ? layer : nullptr;
    }
    layer->points().reserve(points.size());
    // Points are copied one at a time into the layer's own vector, reserved to the full count
    // beforehand.
    for (std::size_t i = 0; i < points.size(); ++i) {
        layer->points().push_back(points[i]);
    }
    return layer;
}

boost::shared_ptr<ImageFeaturesMapLayer> CompositeMapGetter::getImageFeaturesMapLayer(
    MapKind kind, const std::string& usage, const RectangleF* area, bool keep) {
    const boost::shared_ptr<ImageFeaturesMapLayer> layer =
        new_composite_map_layer<ImageFeaturesMapLayer>(usage);
    const ImageFeaturesMap features =
        map_caster<ImageFeaturesMap>::cast(fetchMap_(MapTypeImageFeatures, kind, area));
    if (!features) {
        return keep ? layer : nullptr;
    }
    // The feature type is set before the observations are copied in the same order the map gives
    // them.
    layer->setFeatureType(features.getFeatureType());
    layer->featureObs().reserve(features.size());
    for (std::size_t i = 0; i < features.size(); ++i) {
        layer->featureObs().push_back(features[i]);
    }
    return layer;
}

boost::shared_ptr<RectangleAreaMapLayer> CompositeMapGetter::getRectangleAreaMapLayer(
    MapKind kind, const std::string& usage, const RectangleF* area, bool keep) {
    const boost::shared_ptr<RectangleAreaMapLayer> layer =
        new_composite_map_layer<RectangleAreaMapLayer>(usage);
    // Controllers without rectangle areas answer with replies that do not parse; the download
    // goes on without the layer.
    try {
        // A ParseInvalidException from the fetch or the cast is caught below; other exceptions
        // still propagate out of the download.
        const RectangleAreaMap areas =
            map_caster<RectangleAreaMap>::cast(fetchMap_(MapTypeRectangleAreas, kind, area));
        if (areas) {
            layer->setId(areas.Id());
            layer->areas().reserve(areas.size());
            for (std::size_t i = 0; i < areas.size(); ++i) {
                layer->areas().push_back(areas[i]);
            }
            return layer;
        }
    } catch (const ParseInvalidException&) {
        // The same as a refusal.
    }
    // Reached on a refusal, an empty answer or a parse failure; the rectangle step passes keep
    // false, so no layer is added.
    return keep ? layer : nullptr;
}

boost::shared_ptr<LineMapLayer> CompositeMapGetter::getLineMapLayer(
    features::artifact_provider::ArtifactUsage usage, const std::string& usageText, bool keep) {
    const boost::shared_ptr<LineMapLayer> layer = new_composite_map_layer<LineMapLayer>(usageText);
    std::vector<core::Line> lines;
    // Lines take no area bound; they are requested by artifact usage alone.
    if (request_(lines, &VelmarisAsyncClient::asyncGetLines, usage) != Ok) {
        return keep ? layer : nullptr;
    }
    for (const core::Line& line : lines) {
        // The id names the line as an unsigned number; a later line of the same id replaces it.
        const std::string name = std::to_string(static_cast<std::uint32_t>(line.id()));
        Line& entry = layer->lines()[name];
        entry.name = name;
        entry.start = core::Location(line.startP().x(), line.startP().y(), 0);
        entry.end = core::Location(line.endP().x(), line.endP().y(), 0);
        // Reset so that an entry replaced by a later line of the same id keeps nothing from the
        // earlier one.
        entry.metadata = core::Metadata();
    }
    return layer;
}

boost::shared_ptr<PoseMapLayer> CompositeMapGetter::getHomeDockPoseMapLayer() {
    const boost::shared_ptr<PoseMapLayer> layer =
        new_composite_map_layer<PoseMapLayer>("home_dock_pose");
    std::vector<core::PoseEntry> docks;
    // A refused or cancelled dock request falls through to the single home pose request.
    const AsyncResultWaitResult result = request_(docks, &VelmarisAsyncClient::asyncGetHomeDocks);
    if (result == Ok && docks.size() == 1) {
        // A single dock is the home dock, whatever it is called; only its pose is kept.
        layer->poses()[kHomeDockName] = home_dock_entry(docks.front().pose());
        return layer;
    }
    // An Ok answer with no docks also falls through to the home pose request.
    if (result == Ok && !docks.empty()) {
        for (core::PoseEntry& dock : docks) {
            // Among several docks, "home_dock" is reserved for the single-dock case.
            if (dock.name() == kHomeDockName) {
                // A fresh unique name keeps this dock apart from the single home dock; emplace
                // then keeps the first of any two docks sharing a name.
                dock.name() = system::util::generateUuidString();
            }
            layer->poses().emplace(dock.name(), dock);
        }
        return layer;
    }

    boost::optional<core::Pose> homePose;
    // No layer when the home pose is refused, cancelled or absent, so a controller with no docks
    // and no home pose adds no home dock layer.
    if (request_(homePose, &VelmarisAsyncClient::asyncGetHomePose) != Ok || !homePose) {
        return nullptr;
    }
    layer->poses()[kHomeDockName] = home_dock_entry(*homePose);
    return layer;
}

boost::shared_ptr<PoseMapLayer> CompositeMapGetter::getPOIMapLayer() {
    const boost::shared_ptr<PoseMapLayer> layer =
        new_composite_map_layer<PoseMapLayer>("point_of_interest");
    // The answer goes straight into the layer's pose map; on any outcome but Ok the whole layer is
    // dropped.
    if (request_(layer->poses(), &VelmarisAsyncClient::asyncGetPOIs) != Ok) {
        return nullptr;
    }
    return layer;
}

}  // namespace vexa::robot_platforms::objects
