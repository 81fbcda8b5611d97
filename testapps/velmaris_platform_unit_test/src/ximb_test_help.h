// Field-by-field comparison of composite maps for the round-trip cases: each testAssertEqual
// records a fatal GoogleTest failure at the first field of its own level that differs and
// returns, so the caller goes on with its next step. Nothing is compared with a tolerance.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

namespace vexa::core {
class Metadata;
class PoseEntry;
}  // namespace vexa::core

namespace vexa::features::location_provider {
class PointPDF;
}

namespace vexa::robot_platforms::objects {
class CompositeMap;
class GridMapLayer;
class LineMapLayer;
class MapLayer;
class PointsMapLayer;
class PoseMapLayer;
class UnknownMapLayer;
struct Line;
}  // namespace vexa::robot_platforms::objects

namespace vexa::robot_platforms::objects::test {

class XimbTestHelp {
public:
    static void testAssertEqual(const CompositeMap& A, const CompositeMap& B);
    // Layers are matched by position.
    static void testAssertEqual(const std::vector<boost::shared_ptr<MapLayer>>& A,
                                const std::vector<boost::shared_ptr<MapLayer>>& B);
    // Dispatches on the layer's class; a layer of any class but the four below and the unknown
    // one fails with its type text.
    static void testAssertEqual(const MapLayer& A, const MapLayer& B);
    static void testAssertEqual(const UnknownMapLayer& A, const UnknownMapLayer& B);
    static void testAssertEqual(const GridMapLayer& A, const GridMapLayer& B);
    static void testAssertEqual(const LineMapLayer& A, const LineMapLayer& B);
    static void testAssertEqual(const Line& A, const Line& B);
    static void testAssertEqual(const PoseMapLayer& A, const PoseMapLayer& B);
    static void testAssertEqual(const core::PoseEntry& A, const core::PoseEntry& B);
    static void testAssertEqual(const PointsMapLayer& A, const PointsMapLayer& B);
    static void testAssertEqual(const features::location_provider::PointPDF& A,
                                const features::location_provider::PointPDF& B);
    static void testAssertEqual(const core::Metadata& A, const core::Metadata& B);

private:
    // Metadata, name, usage and type: what every layer carries.
    template <class T>
    static void doTestAssertMapLayerBasicEqual_(const T& mapLyrA, const T& mapLyrB);
    // Both layers as T, then the comparison of T.
    template <class T>
    static void doTestAssertMapLayerImplEuqal_(const MapLayer& mapLyrA, const MapLayer& mapLyrB);
};

}  // namespace vexa::robot_platforms::objects::test
