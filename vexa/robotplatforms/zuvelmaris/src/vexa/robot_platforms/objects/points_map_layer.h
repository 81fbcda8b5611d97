// The points map: points with an uncertainty radius and tags, in list order.
#pragma once

#include <string>
#include <vector>

#include "features/location_provider/point_pdf.h"
#include "vexa/robot_platforms/objects/map_layer.h"

namespace vexa::robot_platforms::objects {

class PointsMapLayer : public MapLayer {
public:
    static const std::string Type;

    std::vector<features::location_provider::PointPDF>& points() { return points_; }
    const std::vector<features::location_provider::PointPDF>& points() const { return points_; }

    void clear() override;

private:
    std::vector<features::location_provider::PointPDF> points_;
};

}  // namespace vexa::robot_platforms::objects
