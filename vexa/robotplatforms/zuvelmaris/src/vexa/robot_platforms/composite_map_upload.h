// Sends a whole composite map to the controller through a connected platform (P is either
// platform class): each layer the controller can take goes out through the platform's own
// operation for it, feature map kinds the map leaves unfilled get an empty feature map, the pose
// is set, and the call waits until the controller serves the explore map again. Included by the
// platforms' sources, which instantiate it:
//
//     bool accepted = setCompositeMap(this, map, pose, conditions);
//
// Not a transaction: layers sent before a failure stay on the controller.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include <boost/chrono/duration.hpp>
#include <boost/chrono/system_clocks.hpp>
#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/thread_only.hpp>

#include "core/line.h"
#include "core/pose.h"
#include "core/pose_entry.h"
#include "features/artifact_provider/artifact_usage.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/image_features_map.h"
#include "features/location_provider/map.h"
#include "features/location_provider/points_map.h"
#include "features/location_provider/rectangle_area_map.h"
#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"
#include "vexa/robot_platforms/objects/image_features_map_help.h"
#include "vexa/robot_platforms/objects/image_features_map_layer.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"
#include "vexa/robot_platforms/objects/points_map_layer.h"
#include "vexa/robot_platforms/objects/pose_map_layer.h"
#include "vexa/robot_platforms/objects/rectangle_area_map_layer.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms {

class VelmarisAgentPlatform;

namespace detail {

// The controller names the map kinds it holds; only this many are looked at, so that a long
// list cannot make the upload send without end.
constexpr std::size_t kUploadMaxMapKinds = 32;

// How the upload waits for the controller to serve the explore map again.
struct UploadWaitBounds {
    int pauseMs;
    int limitMs;
};
constexpr UploadWaitBounds kUploadWaitBounds{1000, 120000};

// Each per-layer operation takes the layer only when its object is of the class that its type
// text names: a layer whose body was not understood keeps its type text in another class.
template <class Layer>
boost::shared_ptr<Layer> upload_layer_as(
    const boost::shared_ptr<robot_platforms::objects::MapLayer>& layer, const std::string& usage) {
    const boost::shared_ptr<Layer> typed = boost::dynamic_pointer_cast<Layer>(layer);
    return typed && typed->getUsage() == usage ? typed : nullptr;
}

// The explore map's known area, asked for once per platform class and process (const or not);
// a refusal leaves it to be asked for again.
template <class P>
const features::location_provider::RectangleF& upload_known_area(const P* platform) {
    static const features::location_provider::RectangleF area =
        platform->getKnownArea(features::location_provider::MapTypeBitmap8Bit,
                               features::location_provider::MapKindExplorerMap);
    return area;
}

// Asks for the explore map until the controller serves it, pausing between attempts; a wait that
// outlasts `bounds` ends in ConnectionTimeOutException "connection timeout".
template <class P>
void upload_wait_until_served(P* platform, const UploadWaitBounds& bounds) {
    const boost::chrono::steady_clock::time_point deadline =
        boost::chrono::steady_clock::now() + boost::chrono::milliseconds(bounds.limitMs);
    for (;;) {
        try {
            platform->getMap(features::location_provider::MapTypeBitmap8Bit,
                             upload_known_area(platform),
                             features::location_provider::MapKindExplorerMap);
            return;
        } catch (const OperationFailException&) {
            // The controller is still taking the map in.
        }
        if (boost::chrono::steady_clock::now() + boost::chrono::milliseconds(bounds.pauseMs) >
            deadline) {
            throw ConnectionTimeOutException("connection timeout");
        }
        boost::this_thread::sleep_for(boost::chrono::milliseconds(bounds.pauseMs));
    }
}

// Puts `lines` in place of the controller's lines of `usage` (virtual walls or tracks): clears
// them, then adds the new ones; false when either step was refused or failed.
template <class P>
bool upload_replace_lines(const P* platform, features::artifact_provider::ArtifactUsage usage,
                          const std::vector<core::Line>& lines) {
    if (usage == features::artifact_provider::ArtifactUsageVirtualWall) {
        return platform->clearWalls() && platform->addWalls(lines);
    }
    return platform->clearLines(usage) && platform->addLines(usage, lines);
}

// The REST interface takes lines one at a time only (its list operation is refused before
// anything is sent), so over it the lines go out one request each.
bool upload_replace_lines(const VelmarisAgentPlatform* platform,
                          features::artifact_provider::ArtifactUsage usage,
                          const std::vector<core::Line>& lines);

}  // namespace detail

// Each per-layer operation answers false when its layer holds content the controller did not
// take (it refused or failed a request that carried it), true when the content was taken or the
// layer is not one the operation sends.

template <class P>
bool setGridMap(P* platform, boost::shared_ptr<objects::MapLayer> layer) {
    const auto grid = detail::upload_layer_as<objects::GridMapLayer>(layer, "explore");
    if (!grid) {
        return true;
    }
    namespace lp = features::location_provider;
    const float x = static_cast<float>(grid->getOrigin().x());
    const float y = static_cast<float>(grid->getOrigin().y());
    const Eigen::Vector2i& dimension = grid->getDimension();
    const Eigen::Vector2f& resolution = grid->getResolution();
    const lp::BitmapMap bitmap = lp::BitmapMap::createMap();
    bitmap.getMapPosition() = Eigen::Vector2f(x, y);
    bitmap.getMapDimension() = dimension;
    bitmap.getMapResolution() = resolution;
    bitmap.getMapArea() =
        lp::RectangleF(x, y, dimension.x() * resolution.x(), dimension.y() * resolution.y());
    bitmap.getMapData() = grid->mapData();
    return platform->setMap(bitmap, lp::MapTypeBitmap8Bit, lp::MapKindExplorerMap, false);
}

// Virtual walls or tracks take the place of the controller's only when both the clearing and the
// adding were taken.
template <class P>
bool setLineMap(P* platform, boost::shared_ptr<objects::MapLayer> layer) {
    auto lines = detail::upload_layer_as<objects::LineMapLayer>(layer, "virtual_walls");
    const bool walls = lines != nullptr;
    if (!walls) {
        lines = detail::upload_layer_as<objects::LineMapLayer>(layer, "virtual_tracks");
    }
    if (!lines) {
        return true;
    }
    std::vector<core::Line> sent;
    for (const auto& entry : lines->lines()) {
        const objects::Line& line = entry.second;
        // Names are numbers as far as they go: "x7" is 0, " 12a" is 12.
        const auto id = static_cast<std::int32_t>(std::strtol(line.name.c_str(), nullptr, 10));
        sent.emplace_back(
            core::Point(static_cast<float>(line.start.x()), static_cast<float>(line.start.y())),
            core::Point(static_cast<float>(line.end.x()), static_cast<float>(line.end.y())), id);
    }
    try {
        return detail::upload_replace_lines(
            platform,
            walls ? features::artifact_provider::ArtifactUsageVirtualWall
                  : features::artifact_provider::ArtifactUsageVirtualTrack,
            sent);
    } catch (const std::exception&) {
        // Lines are not essential to the map; the upload goes on without them, and says so.
        return false;
    }
}

// Home docks are taken with the home pose; a controller that does not know docks takes the home
// pose alone. Points of interest are taken only by a controller that knows them.
template <class P>
bool setPoseMapLayer(P* platform, boost::shared_ptr<objects::MapLayer> layer) {
    if (const auto docks =
            detail::upload_layer_as<objects::PoseMapLayer>(layer, "home_dock_pose")) {
        std::vector<core::PoseEntry> entries;
        for (const auto& entry : docks->poses()) {
            entries.push_back(entry.second);
        }
        bool taken = true;
        try {
            taken = platform->setHomeDocks(entries);
        } catch (const UnsupportedCommandException&) {
            // Older controllers know only the home pose.
        }
        if (!entries.empty()) {
            taken = platform->setHomePose(entries.front().pose()) && taken;
        }
        return taken;
    }
    if (const auto pois =
            detail::upload_layer_as<objects::PoseMapLayer>(layer, "point_of_interest")) {
        try {
            return platform->setPOIs(pois->poses());
        } catch (const UnsupportedCommandException&) {
            return false;
        }
    }
    return true;
}

template <class P>
bool setPointsMap(P* platform, boost::shared_ptr<objects::MapLayer> layer) {
    const auto points = detail::upload_layer_as<objects::PointsMapLayer>(layer, "pointsmap");
    if (!points) {
        return true;
    }
    namespace lp = features::location_provider;
    lp::PointsMap map = lp::PointsMap::createMap(0);
    map.resize(points->points().size());
    for (std::size_t i = 0; i < points->points().size(); ++i) {
        map[i] = points->points()[i];
    }
    try {
        return platform->setMap(map, lp::MapTypePoints, lp::MapKindUwbMap, true);
    } catch (const std::exception&) {
        return false;
    }
}

namespace detail {

// True when the layer is an image-feature layer of a known feature type, whose map kind `kind`
// then holds; `taken` tells whether the controller took the map.
template <class P>
bool upload_image_features(P* platform,
                           const boost::shared_ptr<robot_platforms::objects::MapLayer>& layer,
                           features::location_provider::MapKind& kind, bool& taken) {
    taken = true;
    const auto observed =
        boost::dynamic_pointer_cast<robot_platforms::objects::ImageFeaturesMapLayer>(layer);
    if (!observed || !robot_platforms::objects::ImageFeaturesHelper::checkFeatureType(
                         observed->getFeatureType(), kind)) {
        return false;
    }
    namespace lp = features::location_provider;
    lp::ImageFeaturesMap map = lp::ImageFeaturesMap::createMap(0);
    map.setFeatureType(observed->getFeatureType());
    map.resize(observed->featureObs().size());
    for (std::size_t i = 0; i < observed->featureObs().size(); ++i) {
        map[i] = observed->featureObs()[i];
    }
    try {
        taken = platform->setMap(map, lp::MapTypeImageFeatures, kind, false);
    } catch (const std::exception&) {
        taken = false;
    }
    return true;
}

}  // namespace detail

// True when the layer is an image-feature layer of a known feature type, whose map kind `kind`
// then holds, whether or not the controller took the map.
template <class P>
bool setImageFeaturesMap(P* platform, boost::shared_ptr<objects::MapLayer> layer,
                         features::location_provider::MapKind& kind) {
    bool taken = true;
    return detail::upload_image_features(platform, layer, kind, taken);
}

template <class P>
bool setRectangleAreaMap(P* platform, boost::shared_ptr<objects::MapLayer> layer) {
    const auto areas =
        detail::upload_layer_as<objects::RectangleAreaMapLayer>(layer, "rectangle_area");
    if (!areas) {
        return true;
    }
    namespace lp = features::location_provider;
    lp::RectangleAreaMap map = lp::RectangleAreaMap::createMap(0);
    map.Id() = areas->getId();
    map.resize(areas->areas().size());
    for (std::size_t i = 0; i < areas->areas().size(); ++i) {
        map[i] = areas->areas()[i];
    }
    try {
        return platform->setMap(map, lp::MapTypeRectangleAreas, lp::MapKindRectangleAreaMap, false);
    } catch (const std::exception&) {
        return false;
    }
}

// Returns once the controller serves the explore map again; see detail::kUploadWaitBounds.
template <class P>
void waitingUntilDone(P* platform) {
    detail::upload_wait_until_served(platform, detail::kUploadWaitBounds);
}

namespace detail {

template <class P>
bool upload_composite_map(P* platform, const robot_platforms::objects::CompositeMap& map,
                          const core::Pose& pose,
                          const std::map<std::string, std::string>& conditions,
                          const UploadWaitBounds& bounds) {
    namespace lp = features::location_provider;
    std::vector<lp::MapKind> kinds;
    try {
        kinds = platform->getAvailableMapKinds();
    } catch (const UnsupportedCommandException&) {
    }
    kinds.resize(std::min(kinds.size(), kUploadMaxMapKinds));

    const std::vector<boost::shared_ptr<robot_platforms::objects::MapLayer>> layers =
        map.filterMaps(conditions);
    if (layers.empty()) {
        return false;
    }
    // Every layer goes out whatever became of the ones before it; one not taken fails the upload.
    bool taken = true;
    for (const boost::shared_ptr<robot_platforms::objects::MapLayer>& layer : layers) {
        const std::string& type = layer->getType();
        if (type == robot_platforms::objects::GridMapLayer::Type) {
            taken = setGridMap(platform, layer) && taken;
        } else if (type == robot_platforms::objects::LineMapLayer::Type) {
            taken = setLineMap(platform, layer) && taken;
        } else if (type == robot_platforms::objects::PoseMapLayer::Type) {
            taken = setPoseMapLayer(platform, layer) && taken;
        } else if (type == robot_platforms::objects::PointsMapLayer::Type) {
            taken = setPointsMap(platform, layer) && taken;
        } else if (type == robot_platforms::objects::ImageFeaturesMapLayer::Type) {
            lp::MapKind filled = lp::MapKindExplorerMap;
            bool featuresTaken = true;
            if (upload_image_features(platform, layer, filled, featuresTaken)) {
                kinds.erase(std::remove(kinds.begin(), kinds.end(), filled), kinds.end());
            }
            taken = featuresTaken && taken;
        } else if (type == robot_platforms::objects::RectangleAreaMapLayer::Type) {
            taken = setRectangleAreaMap(platform, layer) && taken;
        }
    }

    // Feature maps the upload did not fill are emptied, so the old ones do not linger.
    for (const lp::MapKind kind : kinds) {
        if (kind != lp::MapKindDbowMap && kind != lp::MapKindMarkerMap) {
            continue;
        }
        try {
            platform->setMap(lp::ImageFeaturesMap::createMap(0), lp::MapTypeImageFeatures, kind,
                             false);
        } catch (const std::exception&) {
        }
    }

    const bool accepted = platform->setPose(pose);
    if (accepted) {
        upload_wait_until_served(platform, bounds);
    }
    return accepted && taken;
}

}  // namespace detail

// False when the conditions select no layer (then only the map kinds are asked for), when the
// controller refuses the pose, or when it did not take a layer of the map (the explore grid,
// walls or tracks, docks and home pose, points of interest, points, image features or areas; the
// rest of the upload still goes on); true once the controller serves the uploaded map. The
// exceptions of the explore map, the home pose, the pose and the wait reach the caller.
template <class P>
bool setCompositeMap(P* platform, const objects::CompositeMap& map, const core::Pose& pose,
                     const std::map<std::string, std::string>& conditions) {
    return detail::upload_composite_map(platform, map, pose, conditions, detail::kUploadWaitBounds);
}

}  // namespace vexa::robot_platforms
