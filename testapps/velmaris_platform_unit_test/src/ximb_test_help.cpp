/*
 * Walks two composite maps in step and asserts their equality at each level. It starts with the
 * composite's metadata and layer list, then each layer's shared fields and its class-specific
 * body, then the lines, pose entries, points and metadata dictionaries inside. A layer's class is
 * found by dynamic_cast, first for the unknown layer and then by the type text for the four known
 * ones. Ordered maps are compared by walking both iterators together after checking their sizes,
 * while vectors are compared by index. The two local field structs bind references to accessor
 * results so that failure messages print readable names.
 */
#include "ximb_test_help.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/location.h"
#include "core/metadata.h"
#include "core/pose.h"
#include "core/pose_entry.h"
#include "features/location_provider/point_pdf.h"
#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"
#include "vexa/robot_platforms/objects/map_layer.h"
#include "vexa/robot_platforms/objects/points_map_layer.h"
#include "vexa/robot_platforms/objects/pose_map_layer.h"

namespace vexa::robot_platforms::objects::test {

using features::location_provider::PointPDF;

namespace {

// The compared fields under the names the failure messages print.
struct XimbPoseEntryFields {
    // Built on the stack inside one comparison and read before that call returns.
    explicit XimbPoseEntryFields(const core::PoseEntry& entry)
        : name(entry.name()),
          tags(entry.tags()),
          pose(entry.pose()),
          flags(entry.flags()),
          metadata(entry.metadata()) {}

    const std::string& name;
    const std::vector<std::string>& tags;
    const core::Pose& pose;
    std::uint8_t flags;
    const core::Metadata& metadata;
};

struct XimbPointPdfFields {
    explicit XimbPointPdfFields(const PointPDF& point)
        : id(point.id()),
          location(point.location()),
          circular_error_probability(point.circular_error_probability()),
          tags(point.tags()) {}

    std::uint32_t id;
    const core::Location& location;
    float circular_error_probability;
    const std::vector<std::string>& tags;
};

}  // namespace

// T is MapLayer when reached from the generic dispatch and the concrete layer class when reached
// from a class-specific comparison, so the shared fields are asserted on both paths.
template <class T>
void XimbTestHelp::doTestAssertMapLayerBasicEqual_(const T& mapLyrA, const T& mapLyrB) {
    testAssertEqual(mapLyrA.metadata(), mapLyrB.metadata());
    ASSERT_EQ(mapLyrA.getName(), mapLyrB.getName());
    ASSERT_EQ(mapLyrA.getUsage(), mapLyrB.getUsage());
    ASSERT_EQ(mapLyrA.getType(), mapLyrB.getType());
}

template <class T>
void XimbTestHelp::doTestAssertMapLayerImplEuqal_(const MapLayer& mapLyrA,
                                                  const MapLayer& mapLyrB) {
    // dynamic_cast yields null when the layer is not a T; the assertions return before a null
    // would be dereferenced.
    const T* pcImplA = dynamic_cast<const T*>(&mapLyrA);
    const T* pcImplB = dynamic_cast<const T*>(&mapLyrB);
    ASSERT_TRUE(NULL != pcImplA);
    ASSERT_TRUE(NULL != pcImplB);
    testAssertEqual(*pcImplA, *pcImplB);
}

void XimbTestHelp::testAssertEqual(const CompositeMap& A, const CompositeMap& B) {
    testAssertEqual(A.metadata(), B.metadata());
    testAssertEqual(A.maps(), B.maps());
}

void XimbTestHelp::testAssertEqual(const std::vector<boost::shared_ptr<MapLayer>>& A,
                                   const std::vector<boost::shared_ptr<MapLayer>>& B) {
    const std::vector<boost::shared_ptr<MapLayer>>& mapsA = A;
    const std::vector<boost::shared_ptr<MapLayer>>& mapsB = B;
    // Equal counts first; layers are then paired by index, so the same layers in another order
    // fail.
    ASSERT_EQ(mapsA.size(), mapsB.size());
    for (std::size_t i = 0; i < mapsA.size(); ++i) {
        const boost::shared_ptr<MapLayer>& mapLyrA = mapsA[i];
        const boost::shared_ptr<MapLayer>& mapLyrB = mapsB[i];
        // A null pointer on either side fails and ends the loop there.
        ASSERT_TRUE(mapLyrA);
        ASSERT_TRUE(mapLyrB);
        testAssertEqual(*mapLyrA, *mapLyrB);
    }
}

void XimbTestHelp::testAssertEqual(const MapLayer& A, const MapLayer& B) {
    doTestAssertMapLayerBasicEqual_(A, B);
    // An unknown layer on side A must also be unknown on side B; if A is known, B must not be
    // unknown.
    const UnknownMapLayer* pcUnkonwnA = dynamic_cast<const UnknownMapLayer*>(&A);
    const UnknownMapLayer* pcUnkonwnB = dynamic_cast<const UnknownMapLayer*>(&B);
    if (pcUnkonwnA) {
        ASSERT_TRUE(NULL != pcUnkonwnB);
        testAssertEqual(*pcUnkonwnA, *pcUnkonwnB);
        return;
    }
    ASSERT_TRUE(NULL == pcUnkonwnB);
    const std::string& mapLyrType = A.getType();
    // Only A's type text picks the class; if B is of another class, its dynamic_cast returns null
    // and the comparison fails there.
    if (mapLyrType == GridMapLayer::Type) {
        doTestAssertMapLayerImplEuqal_<GridMapLayer>(A, B);
    } else if (mapLyrType == LineMapLayer::Type) {
        doTestAssertMapLayerImplEuqal_<LineMapLayer>(A, B);
    } else if (mapLyrType == PoseMapLayer::Type) {
        doTestAssertMapLayerImplEuqal_<PoseMapLayer>(A, B);
    } else if (mapLyrType == PointsMapLayer::Type) {
        doTestAssertMapLayerImplEuqal_<PointsMapLayer>(A, B);
    } else {
        // Compares the type with itself plus a prefix, which can never match, so a type such as
        // foo fails with a message showing foo against Unknown Map Layer Type: foo.
        ASSERT_EQ(mapLyrType, "Unknown Map Layer Type: " + mapLyrType);
    }
}

void XimbTestHelp::testAssertEqual(const UnknownMapLayer& A, const UnknownMapLayer& B) {
    doTestAssertMapLayerBasicEqual_(A, B);
    // Layers of no modelled class are compared only by their raw body bytes.
    const std::vector<std::uint8_t>& rawBodyA = A.rawBody();
    const std::vector<std::uint8_t>& rawBodyB = B.rawBody();
    ASSERT_EQ(rawBodyA.size(), rawBodyB.size());
    ASSERT_TRUE(rawBodyA == rawBodyB);
}

void XimbTestHelp::testAssertEqual(const GridMapLayer& A, const GridMapLayer& B) {
    const GridMapLayer& gridMapLyrA = A;
    const GridMapLayer& gridMapLyrB = B;
    doTestAssertMapLayerBasicEqual_(gridMapLyrA, gridMapLyrB);
    // Origin, dimension and resolution are compared before the cell bytes.
    ASSERT_EQ(gridMapLyrA.getOrigin(), gridMapLyrB.getOrigin());
    ASSERT_EQ(gridMapLyrA.getDimension(), gridMapLyrB.getDimension());
    ASSERT_EQ(gridMapLyrA.getResolution(), gridMapLyrB.getResolution());
    const std::vector<std::uint8_t>& mapDatA = gridMapLyrA.mapData();
    const std::vector<std::uint8_t>& mapDatB = gridMapLyrB.mapData();
    ASSERT_EQ(mapDatA.size(), mapDatB.size());
    ASSERT_TRUE(mapDatA == mapDatB);
}

void XimbTestHelp::testAssertEqual(const LineMapLayer& A, const LineMapLayer& B) {
    doTestAssertMapLayerBasicEqual_(A, B);
    // std::map keeps keys sorted, so once sizes are equal both walks visit keys in the same order,
    // and a key present on one side only fails at the key comparison.
    const std::map<std::string, Line>& linesA = A.lines();
    const std::map<std::string, Line>& linesB = B.lines();
    ASSERT_EQ(linesA.size(), linesB.size());
    auto citA = linesA.begin();
    auto citB = linesB.begin();
    for (; citA != linesA.end(); ++citA, ++citB) {
        // Guards the dereference of B's iterator before its key is read.
        ASSERT_NE(citB, linesB.end());
        ASSERT_EQ(citA->first, citB->first);
        testAssertEqual(citA->second, citB->second);
    }
    // Both walks must end together.
    ASSERT_EQ(citA, linesA.end());
    ASSERT_EQ(citB, linesB.end());
}

void XimbTestHelp::testAssertEqual(const Line& A, const Line& B) {
    const Line& lineA = A;
    const Line& lineB = B;
    // Name, both end points and the line's metadata.
    ASSERT_EQ(lineA.name, lineB.name);
    ASSERT_EQ(lineA.start, lineB.start);
    ASSERT_EQ(lineA.end, lineB.end);
    testAssertEqual(lineA.metadata, lineB.metadata);
}

void XimbTestHelp::testAssertEqual(const PoseMapLayer& A, const PoseMapLayer& B) {
    doTestAssertMapLayerBasicEqual_(A, B);
    const std::map<std::string, core::PoseEntry>& posesA = A.poses();
    const std::map<std::string, core::PoseEntry>& posesB = B.poses();
    ASSERT_EQ(posesA.size(), posesB.size());
    auto citA = posesA.begin();
    auto citB = posesB.begin();
    for (; citA != posesA.end(); ++citA, ++citB) {
        ASSERT_NE(citB, posesB.end());
        ASSERT_EQ(citA->first, citB->first);
        testAssertEqual(citA->second, citB->second);
    }
    ASSERT_EQ(citA, posesA.end());
    ASSERT_EQ(citB, posesB.end());
}

void XimbTestHelp::testAssertEqual(const core::PoseEntry& A, const core::PoseEntry& B) {
    const XimbPoseEntryFields poseEntryA(A);
    const XimbPoseEntryFields poseEntryB(B);
    // Name, tags, pose and flags with ASSERT_EQ, then the entry's metadata dictionary.
    ASSERT_EQ(poseEntryA.name, poseEntryB.name);
    ASSERT_EQ(poseEntryA.tags, poseEntryB.tags);
    ASSERT_EQ(poseEntryA.pose, poseEntryB.pose);
    ASSERT_EQ(poseEntryA.flags, poseEntryB.flags);
    testAssertEqual(poseEntryA.metadata, poseEntryB.metadata);
}

void XimbTestHelp::testAssertEqual(const PointsMapLayer& A, const PointsMapLayer& B) {
    doTestAssertMapLayerBasicEqual_(A, B);
    const std::vector<PointPDF>& pointsA = A.points();
    const std::vector<PointPDF>& pointsB = B.points();
    ASSERT_EQ(pointsA.size(), pointsB.size());
    // Points are paired by index, so their order matters.
    for (std::size_t i = 0; i < pointsA.size(); ++i) {
        testAssertEqual(pointsA[i], pointsB[i]);
    }
}

void XimbTestHelp::testAssertEqual(const PointPDF& A, const PointPDF& B) {
    const XimbPointPdfFields pointPdfA(A);
    const XimbPointPdfFields pointPdfB(B);
    ASSERT_EQ(pointPdfA.id, pointPdfB.id);
    ASSERT_EQ(pointPdfA.location, pointPdfB.location);
    // The error probability is a float compared with exact equality.
    ASSERT_EQ(pointPdfA.circular_error_probability, pointPdfB.circular_error_probability);
    ASSERT_EQ(pointPdfA.tags, pointPdfB.tags);
}

void XimbTestHelp::testAssertEqual(const core::Metadata& A, const core::Metadata& B) {
    const auto& dictA = A.dict();
    const auto& dictB = B.dict();
    // After an equal count, entries are paired by iteration position, so both dictionaries must
    // iterate in the same order; keys are compared before values.
    ASSERT_EQ(dictA.size(), dictB.size());
    auto citA = dictA.begin();
    auto citB = dictB.begin();
    for (; citA != dictA.end(); ++citA, ++citB) {
        ASSERT_NE(citB, dictB.end());
        ASSERT_EQ(citA->first, citB->first);
        ASSERT_EQ(citA->second, citB->second);
    }
    ASSERT_EQ(citA, dictA.end());
    ASSERT_EQ(citB, dictB.end());
}

}  // namespace vexa::robot_platforms::objects::test
