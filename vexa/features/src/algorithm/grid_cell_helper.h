// Cell questions on a regular grid of square cells laid over the plane: which cells a segment
// crosses, which cells a shape covers (by cell centre) or touches (by cell box), and how an
// oriented box is cut into a lattice of smaller oriented boxes. The nested shapes (axis-aligned
// box, circle, oriented box, capsule) share one interface. Everything is single precision, as
// peers compute it; answers are runs of cells per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "core/rectangle.h"

namespace vexa::algorithm {

// Boxes are empty when max <= min on either axis; every containment and overlap test is closed,
// so touching counts.
class GridCellHelper {
public:
    // One run of cells in one row: columns xBegin up to, not including, xEnd.
    struct RangeOnY {
        std::int32_t y;
        std::int32_t xBegin;
        std::int32_t xEnd;

        bool operator==(const RangeOnY& other) const {
            return y == other.y && xBegin == other.xBegin && xEnd == other.xEnd;
        }
    };

    // A rigid transform from a child frame into its parent.
    class CoordinateFrame {
    public:
        CoordinateFrame() { reset(); }
        CoordinateFrame(float x, float y, float angle) { reset(x, y, angle); }

        // The identity.
        void reset();
        void reset(float x, float y, float angle);

        Eigen::Vector2f childToParent(const Eigen::Vector2f& point) const;
        Eigen::Vector2f parentToChild(const Eigen::Vector2f& point) const;
        void inplaceChildToParent(Eigen::Vector2f* points, std::size_t count) const;
        void inplaceParentToChild(Eigen::Vector2f* points, std::size_t count) const;
        void transformChildToParent(const Eigen::Vector2f* in, std::size_t count,
                                    Eigen::Vector2f* out) const;
        void transformParentToChild(const Eigen::Vector2f* in, std::size_t count,
                                    Eigen::Vector2f* out) const;

        float originX;
        float originY;
        float cosAngle;
        float sinAngle;
        float angle;
    };

    class AABB2D;

    class I2DBoundingArea {
    public:
        virtual ~I2DBoundingArea() {}
        virtual const AABB2D& getAABB() const = 0;
        virtual bool contains(const Eigen::Vector2f& point) const = 0;
        virtual bool collidesWith(const AABB2D& box) const = 0;
    };

    class BoundingCircle;

    // Corners always come in the order (max x, max y), (min x, max y), (min x, min y),
    // (max x, min y).
    class AABB2D : public I2DBoundingArea {
    public:
        // The empty box: min (0, 0), max minus the single-precision epsilon.
        AABB2D();
        AABB2D(const Eigen::Vector2f& p1, const Eigen::Vector2f& p2);
        AABB2D(const Eigen::Vector2f& p1, const Eigen::Vector2f& p2, const Eigen::Vector2f& p3,
               const Eigen::Vector2f& p4);
        // The world bounding box of the local box (minX, minY)-(maxX, maxY) carried by `frame`.
        AABB2D(const CoordinateFrame& frame, float minX, float minY, float maxX, float maxY);

        void reset();
        bool isEmpty() const;

        const AABB2D& getAABB() const override { return *this; }
        // No emptiness test: the bare closed interval check.
        bool contains(const Eigen::Vector2f& point) const override;
        bool collidesWith(const AABB2D& box) const override;
        // The whole circle lies inside.
        bool contains(const BoundingCircle& circle) const;
        bool collidesWith(const BoundingCircle& circle) const;

        void calcVertexes(Eigen::Vector2f* out) const;
        void calcVertexes(std::vector<Eigen::Vector2f>& out) const;
        // Grows to the union; nothing happens when `other` is this box or empty.
        AABB2D& mergesWith(const AABB2D& other);
        // Clips to the rectangle; a box with nothing left on an axis becomes all zeros.
        AABB2D& intersectionOf(const core::detail::_Rectangle<Eigen::Vector2f>& rectangle);

        Eigen::Vector2f min;
        Eigen::Vector2f max;
    };

    class BoundingCircle : public I2DBoundingArea {
    public:
        BoundingCircle(const Eigen::Vector2f& center, float radius);

        const AABB2D& getAABB() const override { return aabb; }
        bool contains(const Eigen::Vector2f& point) const override;
        bool collidesWith(const AABB2D& box) const override;

        Eigen::Vector2f center;
        float radius;
        float radiusSquared;
        AABB2D aabb;
    };

    // An oriented box: a local axis-aligned box in its own frame. The world data (vertexes and
    // their bounding box) is recomputed by every reset with arguments and by nothing else.
    class OBB2D : public I2DBoundingArea {
    public:
        OBB2D();

        void reset();
        void reset(const CoordinateFrame& frame, float minX, float minY, float maxX, float maxY);
        // The band of half width `halfWidth` around the segment p1-p2, framed from p1 to p2.
        void reset(const Eigen::Vector2f& p1, const Eigen::Vector2f& p2, float halfWidth);

        const AABB2D& getAABB() const override { return worldAABB; }
        void getVertexes(std::vector<Eigen::Vector2f>& out) const;
        Eigen::Vector2f getCenterPoint() const;
        // Only the world bounding box is consulted: its corner regions count as inside.
        bool localContains(const Eigen::Vector2f& point) const;
        bool contains(const Eigen::Vector2f& point) const override;
        bool contains(const OBB2D& other) const;
        bool contains(const BoundingCircle& circle) const;
        bool collidesWith(const AABB2D& box) const override;
        virtual bool collidesWith(const OBB2D& other) const;
        bool collidesWith(const BoundingCircle& circle) const;

        CoordinateFrame frame;
        AABB2D localAABB;
        Eigen::Vector2f vertexes[4];
        AABB2D worldAABB;

    private:
        void updateWorldData_();
        bool hasEmptyBox_() const;
        // The corners carried into this box's frame overlap its local box on both axes.
        bool localOverlaps_(const Eigen::Vector2f* worldCorners) const;
    };

    // A capsule: the band around a segment with a round end at each end point.
    class OrientedCircleEndsBoundingArea : public I2DBoundingArea {
    public:
        OrientedCircleEndsBoundingArea(const Eigen::Vector2f& p1, const Eigen::Vector2f& p2,
                                       float radius);

        const AABB2D& getAABB() const override { return aabb; }
        bool contains(const Eigen::Vector2f& point) const override;
        bool collidesWith(const AABB2D& box) const override;

        BoundingCircle startCircle;
        BoundingCircle endCircle;
        OBB2D band;
        AABB2D aabb;
    };

    GridCellHelper();
    GridCellHelper(float resolution, float originX, float originY, int width, int height);

    void reset(float resolution, float originX, float originY, int width, int height);

    // The inclusive index range of cells a box may touch, raised to 0 and lowered to the last
    // column and row; a box outside the grid gives minCol > maxCol or minRow > maxRow, an empty
    // box (0, 0, -1, -1).
    void calcPotentialCellIndexRange(const AABB2D& box, int& minCol, int& minRow, int& maxCol,
                                     int& maxRow) const;
    // One run per row from the lower end point's row to the higher one's, in ascending rows.
    void calcLineCollidedCells(const Eigen::Vector2f& p1, const Eigen::Vector2f& p2,
                               std::vector<RangeOnY>& out) const;
    // The cells whose centres lie in the shape. Only the first run of a row is reported.
    void calcCenterOfCellCollidedCells(const I2DBoundingArea& area,
                                       std::vector<RangeOnY>& out) const;
    // The cells whose boxes touch the shape. Only the first run of a row is reported.
    void calcCollidedCells(const I2DBoundingArea& area, std::vector<RangeOnY>& out) const;
    // The box cut into rows x columns pieces: rows top to bottom, each row right to left. A
    // count below one, or one by one, gives the box itself; an empty box gives nothing.
    void divideOBB2DIntoSubsets(const OBB2D& box, int rows, int columns,
                                std::vector<OBB2D>& out) const;
    void divideOBB2DIntoSubsets(
        const OBB2D& box, int rows, int columns,
        std::vector<core::detail::_OrientedRectangle<Eigen::Vector2f>>& out) const;

    static void sfGetMinMaxOf4(float a, float b, float c, float d, float& min, float& max);

    float resolution;
    float originX;
    float originY;
    std::int32_t width;
    std::int32_t height;
    float halfResolution;
    float maxX;
    float maxY;

private:
    // floor((value - origin) / resolution), held inside the int32 range.
    std::int32_t cellIndex_(float value, float origin) const;
};

}  // namespace vexa::algorithm
