/*
 * Maps planar shapes onto the cells of a grid of square cells: for a segment, or for a convex
 * bounding area, it lists row by row the run of columns the shape covers. The shapes rest on
 * CoordinateFrame (a rotation, then a translation), AABB2D, BoundingCircle and OBB2D. Their tests
 * first reject on bounds along the world axes, then test exactly in a box's own frame. A cell
 * query turns the area's bounding box into a clamped column and row range, then walks each row and
 * tests either the cell centres or the whole cell boxes. The grid's resolution, origin and size
 * come from reset; a helper built by default has all of them zero.
 */
#include "algorithm/grid_cell_helper.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("zu.algorithm.motion.gridcellhelper");

namespace vexa::algorithm {

namespace {

using Vector = Eigen::Vector2f;
using AABB2D = GridCellHelper::AABB2D;
using BoundingCircle = GridCellHelper::BoundingCircle;
using CoordinateFrame = GridCellHelper::CoordinateFrame;
using OBB2D = GridCellHelper::OBB2D;
using OrientedRectangleF = core::detail::_OrientedRectangle<Eigen::Vector2f>;

// Float to int32 without undefined behaviour: values beyond the range (and NaN, from a
// resolution of zero) are held at its ends. Callers reset the helper before use, so this only
// keeps a misuse from becoming a wild index.
std::int32_t to_int32(float value) {
    // NaN fails every comparison, so this negated test sends it to INT_MIN, together with values
    // at or below INT_MIN.
    if (!(value > static_cast<float>(INT_MIN))) {
        return INT_MIN;
    }
    // static_cast<float>(INT_MAX) rounds up to 2147483648, so this catches exactly the values
    // whose cast would overflow; the largest float below that, 2147483520, fits in int32.
    if (value >= static_cast<float>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<std::int32_t>(value);
}

bool closed_overlap(float aMin, float aMax, float bMin, float bMax) {
    // The intervals are closed, so ranges that only touch count as overlapping, for example [0, 1]
    // and [1, 2].
    return aMin <= bMax && bMin <= aMax;
}

// A piece of a divided box as one of the two output kinds.
void append_piece(const Vector& a, const Vector& b, float halfWidth, std::vector<OBB2D>& out) {
    OBB2D piece;
    // The piece's frame is centred on the midpoint of a and b, with its x axis pointing from a to
    // b and halfWidth on each side of that axis.
    piece.reset(a, b, halfWidth);
    out.push_back(piece);
}

void append_piece(const Vector& a, const Vector& b, float halfWidth,
                  std::vector<OrientedRectangleF>& out) {
    out.push_back(OrientedRectangleF(a, b, halfWidth));
}

// The piece of a box that is not divided at all.
void append_whole(const OBB2D& box, std::vector<OBB2D>& out) {
    out.push_back(box);
}

void append_whole(const OBB2D& box, std::vector<OrientedRectangleF>& out) {
    // Describes the whole box by its local midline, running from the max-x end to the min-x end,
    // with half its height as the half width; this is the same form divide gives each piece.
    const AABB2D& local = box.localAABB;
    const float midY = (local.min.y() + local.max.y()) / 2;
    append_piece(box.frame.childToParent(Vector(local.max.x(), midY)),
                 box.frame.childToParent(Vector(local.min.x(), midY)),
                 (local.max.y() - local.min.y()) / 2, out);
}

template <typename Piece>
void divide(const OBB2D& box, int rows, int columns, std::vector<Piece>& out) {
    out.clear();
    // An empty box yields no pieces, and the output has already been cleared.
    if (box.localAABB.isEmpty() || box.worldAABB.isEmpty()) {
        return;
    }
    // A count below one, or a single cell, gives the box itself.
    if (rows < 1 || columns < 1 || (rows == 1 && columns == 1)) {
        append_whole(box, out);
        return;
    }
    const float x0 = box.localAABB.min.x();
    const float y0 = box.localAABB.min.y();
    const float x1 = box.localAABB.max.x();
    const float y1 = box.localAABB.max.y();
    const float w = x1 - x0;
    const float h = y1 - y0;
    const auto emit = [&](const Vector& a, const Vector& b, float halfWidth) {
        append_piece(box.frame.childToParent(a), box.frame.childToParent(b), halfWidth, out);
    };
    // With one row, the pieces run along local x from x1 toward x0; each is step wide and the full
    // height tall.
    if (rows == 1) {
        out.reserve(static_cast<std::size_t>(columns));
        const float step = w / static_cast<float>(columns);
        const float midY = (y0 + y1) / 2;
        Vector a(x1, midY);
        Vector b(x1 - step, midY);
        for (int i = 0; i < columns; ++i) {
            emit(a, b, h / 2);
            // Each piece starts where the last one ended, so consecutive pieces share an end and
            // cover the span without gaps.
            a = b;
            b.x() = b.x() - step;
        }
        return;
    }
    // With one column, the midlines run along local y from y1 downward, so each piece is oriented
    // along the box's y axis and takes the full width as its width.
    if (columns == 1) {
        out.reserve(static_cast<std::size_t>(rows));
        const float step = h / static_cast<float>(rows);
        const float midX = (x0 + x1) / 2;
        Vector a(midX, y1);
        Vector b(midX, y1 - step);
        for (int i = 0; i < rows; ++i) {
            emit(a, b, w / 2);
            a = b;
            b.y() = b.y() - step;
        }
        return;
    }
    // Pieces come row by row from y1 downward, and within a row from x1 toward x0. Example: a
    // local box of 0..4 by 0..2 with rows 2 and columns 2 gives cellHeight 1 and cellWidth 2; the
    // first row, at y 1.5, gives midlines (4,1.5)-(2,1.5) and (2,1.5)-(0,1.5), each with half
    // width 0.5.
    out.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    const float cellHeight = h / static_cast<float>(rows);
    const float cellWidth = w / static_cast<float>(columns);
    for (int k = 0; k < rows; ++k) {
        const float y = (y1 - cellHeight / 2) - static_cast<float>(k) * cellHeight;
        Vector a(x1, y);
        Vector b(x1 - cellWidth, y);
        for (int j = 0; j < columns; ++j) {
            emit(a, b, cellHeight / 2);
            a = b;
            b.x() = b.x() - cellWidth;
        }
    }
}

// The two cell queries scan alike and differ in the test. Each test walks one row from its first
// column, advancing its cell coordinates by addition as peers do (not by multiplication).
struct CellCentreTest {
    const GridCellHelper& grid;
    const GridCellHelper::I2DBoundingArea& area;
    float x;
    float y;

    void startRow(int row, int column) {
        // The centre of cell (row, column) is the cell's lower corner plus half a cell on each
        // axis.
        x = static_cast<float>(column) * grid.resolution + grid.originX + grid.halfResolution;
        y = static_cast<float>(row) * grid.resolution + grid.originY + grid.halfResolution;
    }
    bool nextColumnPasses() {
        const bool inside = area.contains(Vector(x, y));
        x += grid.resolution;
        return inside;
    }
};

struct CellBoxTest {
    const GridCellHelper& grid;
    const GridCellHelper::I2DBoundingArea& area;
    float minX;
    float maxX;
    float minY;

    void startRow(int row, int column) {
        // The cell's box spans one resolution from its lower corner on each axis; the top edge
        // follows from minY, so only minY is stored.
        minX = static_cast<float>(column) * grid.resolution + grid.originX;
        maxX = minX + grid.resolution;
        minY = static_cast<float>(row) * grid.resolution + grid.originY;
    }
    bool nextColumnPasses() {
        const bool touches =
            area.collidesWith(AABB2D(Vector(minX, minY), Vector(maxX, minY + grid.resolution)));
        // Slides the box one cell to the right for the next call.
        minX = maxX;
        maxX = minX + grid.resolution;
        return touches;
    }
};

// Per row of the shape's potential range, the first run of passing columns. The shapes are
// convex, so a row has one run and the columns after it are not tested.
template <typename CellTest>
void scan_first_runs(const GridCellHelper& grid, const GridCellHelper::I2DBoundingArea& area,
                     CellTest test, std::vector<GridCellHelper::RangeOnY>& out) {
    out.clear();
    int minCol = 0;
    int minRow = 0;
    int maxCol = 0;
    int maxRow = 0;
    // The range is clamped to the grid, so cells outside the grid are never tested.
    grid.calcPotentialCellIndexRange(area.getAABB(), minCol, minRow, maxCol, maxRow);
    // An empty area box gives maxCol -1, and a box lying wholly off the grid leaves a minimum
    // above its clamped maximum; either way the query ends with no ranges. Example: with width 10,
    // a box that starts at column 12 gives minCol 12 and maxCol 9.
    if (minCol > maxCol || minRow > maxRow) {
        return;
    }
    for (int row = minRow; row <= maxRow; ++row) {
        test.startRow(row, minCol);
        int first = -1;
        int column = minCol;
        for (; column <= maxCol; ++column) {
            const bool passes = test.nextColumnPasses();
            if (first < 0 && passes) {
                first = column;
            } else if (first >= 0 && !passes) {
                break;
            }
        }
        // Rows with no passing column add nothing, so out can hold fewer ranges than there are
        // rows.
        if (first >= 0) {
            // The range runs from first up to, but not including, column; column is either the
            // first failing column or maxCol + 1 when the run reaches the end of the range.
            out.push_back({row, first, column});
        }
    }
}

}  // namespace

// --- CoordinateFrame ---

void CoordinateFrame::reset() {
    // An identity frame: childToParent and parentToChild return points unchanged.
    originX = 0;
    originY = 0;
    cosAngle = 1;
    sinAngle = 0;
    angle = 0;
}

void CoordinateFrame::reset(float x, float y, float newAngle) {
    originX = x;
    originY = y;
    angle = newAngle;
    // sincosf fills both cached values in one call; every transform reads those cached values, not
    // angle.
    sincosf(newAngle, &sinAngle, &cosAngle);
}

Vector CoordinateFrame::childToParent(const Vector& p) const {
    // Rotates p by the angle, then adds the origin. Example: with an angle of 90 degrees and
    // origin (1, 0), the point (1, 0) maps to about (1, 1).
    return Vector(cosAngle * p.x() - sinAngle * p.y() + originX,
                  sinAngle * p.x() + cosAngle * p.y() + originY);
}

Vector CoordinateFrame::parentToChild(const Vector& p) const {
    const float dx = p.x() - originX;
    const float dy = p.y() - originY;
    // The inverse: subtracts the origin, then rotates by minus the angle, so
    // parentToChild(childToParent(p)) gives back p up to rounding.
    return Vector(cosAngle * dx + sinAngle * dy, cosAngle * dy - sinAngle * dx);
}

void CoordinateFrame::inplaceChildToParent(Vector* points, std::size_t count) const {
    // Working in place holds because each output point is built only from its own input before it
    // is stored.
    transformChildToParent(points, count, points);
}

void CoordinateFrame::inplaceParentToChild(Vector* points, std::size_t count) const {
    transformParentToChild(points, count, points);
}

void CoordinateFrame::transformChildToParent(const Vector* in, std::size_t count,
                                             Vector* out) const {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = childToParent(in[i]);
    }
}

void CoordinateFrame::transformParentToChild(const Vector* in, std::size_t count,
                                             Vector* out) const {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = parentToChild(in[i]);
    }
}

// --- AABB2D ---

AABB2D::AABB2D() {
    // A default box is empty, so merging into it takes the other box as it is.
    reset();
}

// The two points may be either pair of opposite corners; the component minima and maxima put them
// in order.
AABB2D::AABB2D(const Vector& p1, const Vector& p2) : min(p1.cwiseMin(p2)), max(p1.cwiseMax(p2)) {}

AABB2D::AABB2D(const Vector& p1, const Vector& p2, const Vector& p3, const Vector& p4) {
    GridCellHelper::sfGetMinMaxOf4(p1.x(), p2.x(), p3.x(), p4.x(), min.x(), max.x());
    GridCellHelper::sfGetMinMaxOf4(p1.y(), p2.y(), p3.y(), p4.y(), min.y(), max.y());
}

// Gives the world bounds of a rotated local rectangle by taking its four corners to the parent
// frame and bounding them. Example: with an angle of 90 degrees, local 0..2 by 0..1 maps its
// corners to (-1,2), (-1,0), (0,0) and (0,2), giving -1..0 by 0..2.
AABB2D::AABB2D(const CoordinateFrame& frame, float minX, float minY, float maxX, float maxY)
    : AABB2D(frame.childToParent(Vector(maxX, maxY)), frame.childToParent(Vector(minX, maxY)),
             frame.childToParent(Vector(minX, minY)), frame.childToParent(Vector(maxX, minY))) {}

void AABB2D::reset() {
    min = Vector::Zero();
    // max lies below min on both axes, so isEmpty holds.
    max = Vector(-FLT_EPSILON, -FLT_EPSILON);
}

bool AABB2D::isEmpty() const {
    // A box of zero width or zero height also counts as empty; intersectionOf relies on this when
    // it sets both corners to zero.
    return max.x() <= min.x() || max.y() <= min.y();
}

bool AABB2D::contains(const Vector& point) const {
    return min.x() <= point.x() && point.x() <= max.x() && min.y() <= point.y() &&
           point.y() <= max.y();
}

bool AABB2D::collidesWith(const AABB2D& box) const {
    // An empty box never collides, even with a box that surrounds it.
    if (isEmpty() || box.isEmpty()) {
        return false;
    }
    return closed_overlap(min.x(), max.x(), box.min.x(), box.max.x()) &&
           closed_overlap(min.y(), max.y(), box.min.y(), box.max.y());
}

bool AABB2D::contains(const BoundingCircle& circle) const {
    const float r = circle.radius;
    const Vector& c = circle.center;
    // Every edge must be at least the radius from the centre, so a circle touching an edge from
    // inside still counts as contained.
    return r <= max.x() - c.x() && r <= c.x() - min.x() && r <= max.y() - c.y() &&
           r <= c.y() - min.y();
}

bool AABB2D::collidesWith(const BoundingCircle& circle) const {
    const Vector middle = (min + max) / 2;
    const Vector half = (max - min) / 2;
    // dx and dy are the distances from the centre to the box along each axis, zero when the centre
    // lies within that axis's extent; the circle collides when their length is within the radius.
    // Example: for box 0..2 by 0..2 and centre (3, 1) with radius 1, dx is 1 and dy is 0, so 1 >=
    // 1 and they touch.
    const float dx = std::max(0.0f, std::fabs(circle.center.x() - middle.x()) - half.x());
    const float dy = std::max(0.0f, std::fabs(circle.center.y() - middle.y()) - half.y());
    return circle.radius * circle.radius >= dx * dx + dy * dy;
}

void AABB2D::calcVertexes(Vector* out) const {
    // Corners go counterclockwise from the max corner; OBB2D's world vertexes and the frame
    // constructor use this order.
    out[0] = Vector(max.x(), max.y());
    out[1] = Vector(min.x(), max.y());
    out[2] = Vector(min.x(), min.y());
    out[3] = Vector(max.x(), min.y());
}

void AABB2D::calcVertexes(std::vector<Vector>& out) const {
    out.clear();
    out.resize(4);
    calcVertexes(out.data());
}

AABB2D& AABB2D::mergesWith(const AABB2D& other) {
    // Merging with itself or with an empty box leaves this box unchanged.
    if (&other == this || other.isEmpty()) {
        return *this;
    }
    // An empty box takes the other's corners outright, so its reset corners at zero never pull the
    // result toward the origin.
    if (isEmpty()) {
        min = other.min;
        max = other.max;
        return *this;
    }
    min = min.cwiseMin(other.min);
    max = max.cwiseMax(other.max);
    return *this;
}

AABB2D& AABB2D::intersectionOf(const core::detail::_Rectangle<Eigen::Vector2f>& rectangle) {
    if (isEmpty()) {
        return *this;
    }
    // Clips to the rectangle that spans (x, y) to (x + width, y + height).
    const Vector newMin(std::max(min.x(), rectangle.x()), std::max(min.y(), rectangle.y()));
    const Vector newMax(std::min(max.x(), rectangle.x() + rectangle.width()),
                        std::min(max.y(), rectangle.y() + rectangle.height()));
    // When nothing is left, both corners become zero, which isEmpty treats as an empty box.
    if (newMin.x() >= newMax.x() || newMin.y() >= newMax.y()) {
        min = Vector::Zero();
        max = Vector::Zero();
    } else {
        min = newMin;
        max = newMax;
    }
    return *this;
}

// --- BoundingCircle ---

BoundingCircle::BoundingCircle(const Vector& center, float radius)
    : center(center),
      radius(radius),
      radiusSquared(radius * radius),
      aabb(center - Vector(radius, radius), center + Vector(radius, radius)) {}

bool BoundingCircle::contains(const Vector& point) const {
    const Vector d = point - center;
    // The per-axis tests reject far points before the squared distance is computed; points on the
    // circle count as inside.
    return std::fabs(d.x()) <= radius && std::fabs(d.y()) <= radius &&
           radiusSquared >= d.x() * d.x() + d.y() * d.y();
}

bool BoundingCircle::collidesWith(const AABB2D& box) const {
    if (box.isEmpty()) {
        return false;
    }
    const float cx = center.x();
    const float cy = center.y();
    // Rejects when the box lies wholly beyond the circle's extent on either axis.
    if (box.min.x() - cx - radius > 0 || box.max.x() - cx + radius < 0 ||
        box.min.y() - cy - radius > 0 || box.max.y() - cy + radius < 0) {
        return false;
    }
    // Once that test has passed, a centre within the box's y span or x span means an edge faces
    // the circle within the radius, so they overlap.
    if ((box.min.y() <= cy && cy <= box.max.y()) || (box.min.x() <= cx && cx <= box.max.x())) {
        return true;
    }
    // Otherwise the nearest corner decides: mx and my are the centre's distances to the nearer
    // vertical edge and the nearer horizontal edge. Example: for box 0..1 by 0..1 and centre (2,
    // 2) with radius 1.5, mx and my are both 1, and 2.25 >= 2, so they collide.
    const float mx = std::min(std::fabs(box.min.x() - cx), std::fabs(box.max.x() - cx));
    const float my = std::min(std::fabs(box.min.y() - cy), std::fabs(box.max.y() - cy));
    return radiusSquared >= mx * mx + my * my;
}

// --- OBB2D ---

OBB2D::OBB2D() {
    reset();
}

void OBB2D::reset() {
    // Clears the derived fields too, leaving an empty box at the origin.
    frame.reset();
    localAABB.reset();
    for (Vector& vertex : vertexes) {
        vertex = Vector::Zero();
    }
    worldAABB.reset();
}

void OBB2D::reset(const CoordinateFrame& newFrame, float minX, float minY, float maxX, float maxY) {
    frame = newFrame;
    localAABB.min = Vector(minX, minY);
    localAABB.max = Vector(maxX, maxY);
    // vertexes and worldAABB follow frame and localAABB only through this call, so code that
    // changes those two fields must call it.
    updateWorldData_();
}

void OBB2D::reset(const Vector& p1, const Vector& p2, float halfWidth) {
    const Vector d = p2 - p1;
    // The box's x axis runs from p1 to p2, and its local box is centred on their midpoint.
    // Example: p1 (0, 0), p2 (4, 0) and halfWidth 1 give centre (2, 0), angle 0 and a local box of
    // -2..2 by -1..1. Equal points give zero length, so the box is empty.
    const float halfLength = std::sqrt(d.x() * d.x() + d.y() * d.y()) / 2;
    const Vector middle = (p1 + p2) / 2;
    reset(CoordinateFrame(middle.x(), middle.y(), std::atan2(d.y(), d.x())), -halfLength,
          -halfWidth, halfLength, halfWidth);
}

void OBB2D::getVertexes(std::vector<Vector>& out) const {
    out.clear();
    out.reserve(4);
    out.insert(out.end(), vertexes, vertexes + 4);
}

Vector OBB2D::getCenterPoint() const {
    // The mean of the four world corners; this equals the frame origin only when the local box is
    // centred on zero.
    return (vertexes[0] + vertexes[1] + vertexes[2] + vertexes[3]) / 4;
}

bool OBB2D::localContains(const Vector& point) const {
    // Tests only the world bounding box, so points just outside the rotated box, near its corners,
    // also pass.
    return worldAABB.contains(point);
}

bool OBB2D::contains(const Vector& point) const {
    // The world box rejects cheaply first; the exact test then runs in the box's own frame.
    return worldAABB.contains(point) && localAABB.contains(frame.parentToChild(point));
}

bool OBB2D::contains(const OBB2D& other) const {
    if (!worldAABB.collidesWith(other.worldAABB) || hasEmptyBox_() || other.hasEmptyBox_()) {
        return false;
    }
    // The box is convex, so holding all four corners of the other box means holding the whole of
    // it.
    for (const Vector& vertex : other.vertexes) {
        if (!contains(vertex)) {
            return false;
        }
    }
    return true;
}

bool OBB2D::contains(const BoundingCircle& circle) const {
    if (!contains(circle.center)) {
        return false;
    }
    // Rotation keeps distances, so the circle keeps its radius in the local frame and the test
    // becomes the axis-aligned one.
    return localAABB.contains(BoundingCircle(frame.parentToChild(circle.center), circle.radius));
}

bool OBB2D::collidesWith(const AABB2D& box) const {
    if (hasEmptyBox_() || box.isEmpty() ||
        !closed_overlap(worldAABB.min.x(), worldAABB.max.x(), box.min.x(), box.max.x()) ||
        !closed_overlap(worldAABB.min.y(), worldAABB.max.y(), box.min.y(), box.max.y())) {
        return false;
    }
    Vector corners[4];
    box.calcVertexes(corners);
    // The world bounds above settle the world axes; projecting the other box's corners into this
    // frame settles this box's own two axes. Two rectangles overlap exactly when none of these
    // four axes separates them.
    return localOverlaps_(corners);
}

bool OBB2D::collidesWith(const OBB2D& other) const {
    if (!worldAABB.collidesWith(other.worldAABB) || hasEmptyBox_() || other.hasEmptyBox_()) {
        return false;
    }
    // The world-bounds test only rejects early; the exact test projects each box onto the other's
    // two axes, which are the four separating axes of two rectangles.
    return localOverlaps_(other.vertexes) && other.localOverlaps_(vertexes);
}

bool OBB2D::collidesWith(const BoundingCircle& circle) const {
    // Moves the circle's centre into the local frame and reuses the axis-aligned test; no check
    // for an empty box is made here.
    return localAABB.collidesWith(
        BoundingCircle(frame.parentToChild(circle.center), circle.radius));
}

void OBB2D::updateWorldData_() {
    // The world corners are the local corners taken through the frame, in calcVertexes order.
    localAABB.calcVertexes(vertexes);
    frame.inplaceChildToParent(vertexes, 4);
    worldAABB = AABB2D(vertexes[0], vertexes[1], vertexes[2], vertexes[3]);
}

bool OBB2D::hasEmptyBox_() const {
    return localAABB.isEmpty() || worldAABB.isEmpty();
}

bool OBB2D::localOverlaps_(const Vector* worldCorners) const {
    Vector local[4];
    frame.transformParentToChild(worldCorners, 4, local);
    float minX = 0;
    float maxX = 0;
    float minY = 0;
    float maxY = 0;
    // Bounds the other shape's corners in this frame and checks overlap on both local axes;
    // touching counts.
    GridCellHelper::sfGetMinMaxOf4(local[0].x(), local[1].x(), local[2].x(), local[3].x(), minX,
                                   maxX);
    GridCellHelper::sfGetMinMaxOf4(local[0].y(), local[1].y(), local[2].y(), local[3].y(), minY,
                                   maxY);
    return closed_overlap(minX, maxX, localAABB.min.x(), localAABB.max.x()) &&
           closed_overlap(minY, maxY, localAABB.min.y(), localAABB.max.y());
}

// --- OrientedCircleEndsBoundingArea ---

GridCellHelper::OrientedCircleEndsBoundingArea::OrientedCircleEndsBoundingArea(const Vector& p1,
                                                                               const Vector& p2,
                                                                               float radius)
    : startCircle(p1, radius), endCircle(p2, radius), aabb(startCircle.aabb) {
    // The capsule is two end circles joined by a band of the same half width from p1 to p2, and
    // its bounds merge all three parts. aabb starts from startCircle's bounds, so startCircle must
    // be declared before aabb.
    band.reset(p1, p2, radius);
    aabb.mergesWith(endCircle.aabb);
    aabb.mergesWith(band.worldAABB);
}

bool GridCellHelper::OrientedCircleEndsBoundingArea::contains(const Vector& point) const {
    // A point is inside when any of the three parts holds it.
    return startCircle.contains(point) || endCircle.contains(point) || band.contains(point);
}

bool GridCellHelper::OrientedCircleEndsBoundingArea::collidesWith(const AABB2D& box) const {
    return startCircle.collidesWith(box) || endCircle.collidesWith(box) || band.collidesWith(box);
}

// --- GridCellHelper ---

GridCellHelper::GridCellHelper()
    : resolution(0),
      originX(0),
      originY(0),
      width(0),
      height(0),
      halfResolution(0),
      maxX(0),
      maxY(0) {}

GridCellHelper::GridCellHelper(float resolution, float originX, float originY, int width,
                               int height) {
    // The derived fields are set through reset.
    reset(resolution, originX, originY, width, height);
}

void GridCellHelper::reset(float newResolution, float newOriginX, float newOriginY, int newWidth,
                           int newHeight) {
    resolution = newResolution;
    originX = newOriginX;
    originY = newOriginY;
    width = newWidth;
    height = newHeight;
    // halfResolution serves the cell-centre test; maxX and maxY are the far edges of the grid.
    halfResolution = 0.5f * newResolution;
    maxX = newOriginX + static_cast<float>(newWidth) * newResolution;
    maxY = newOriginY + static_cast<float>(newHeight) * newResolution;
}

std::int32_t GridCellHelper::cellIndex_(float value, float origin) const {
    // Floor keeps points left of or below the origin at negative indices. Example: with origin 0
    // and resolution 0.5, 1.2 gives 2 and -0.1 gives -1.
    return to_int32(std::floor((value - origin) / resolution));
}

void GridCellHelper::calcPotentialCellIndexRange(const AABB2D& box, int& minCol, int& minRow,
                                                 int& maxCol, int& maxRow) const {
    if (box.isEmpty()) {
        // An empty box gives an empty range, with each maximum one below its minimum.
        minCol = 0;
        minRow = 0;
        maxCol = -1;
        maxRow = -1;
        return;
    }
    // The indices are clamped to the grid, so a box that lies partly off the grid keeps only its
    // cells on the grid.
    minCol = std::max(0, cellIndex_(box.min.x(), originX));
    minRow = std::max(0, cellIndex_(box.min.y(), originY));
    maxCol = std::min(width - 1, cellIndex_(box.max.x(), originX));
    maxRow = std::min(height - 1, cellIndex_(box.max.y(), originY));
}

void GridCellHelper::calcLineCollidedCells(const Vector& p1, const Vector& p2,
                                           std::vector<RangeOnY>& out) const {
    out.clear();
    const std::int32_t r1 = cellIndex_(p1.y(), originY);
    const std::int32_t c1 = cellIndex_(p1.x(), originX);
    const std::int32_t r2 = cellIndex_(p2.y(), originY);
    const std::int32_t c2 = cellIndex_(p2.x(), originX);
    // Both ends in one row give a single range covering their columns; this also keeps the
    // division below from meeting two ends with the same y.
    if (r1 == r2) {
        out.push_back({r1, std::min(c1, c2), std::max(c1, c2) + 1});
        return;
    }
    // The segment's line as x = k * y + b.
    const float k = (p1.x() - p2.x()) / (p1.y() - p2.y());
    const float b = p1.x() - p1.y() * k;
    const bool firstIsLower = r1 < r2;
    // Rows are walked upward from the lower end: previous starts at that end's column, and the
    // last row closes at the other end's column.
    const std::int32_t rowStart = firstIsLower ? r1 : r2;
    const std::int32_t rowEnd = firstIsLower ? r2 : r1;
    const std::int32_t columnEnd = firstIsLower ? c2 : c1;
    std::int32_t previous = firstIsLower ? c1 : c2;
    for (std::int32_t row = rowStart;; ++row) {
        // Where the line meets the top edge of the row, truncated toward zero as peers do.
        const std::int32_t column =
            row == rowEnd
                ? columnEnd
                : to_int32(std::trunc(
                      ((originY + static_cast<float>(row + 1) * resolution) * k + b - originX) /
                      resolution));
        // Each row spans from the column where the line entered it to the column where it leaves,
        // inclusive; the leaving column also starts the next row, since a row's top edge is the
        // next row's bottom. Example: with origin 0 and resolution 1, the segment (0.5,0.5) to
        // (2.5,2.5) gives row 0 columns 0..2, row 1 columns 1..3 and row 2 columns 2..3, ends
        // exclusive.
        out.push_back({row, std::min(previous, column), std::max(previous, column) + 1});
        if (row == rowEnd) {
            break;
        }
        previous = column;
    }
}

void GridCellHelper::calcCenterOfCellCollidedCells(const I2DBoundingArea& area,
                                                   std::vector<RangeOnY>& out) const {
    // A cell counts only when its centre lies inside the area.
    scan_first_runs(*this, area, CellCentreTest{*this, area, 0, 0}, out);
}

void GridCellHelper::calcCollidedCells(const I2DBoundingArea& area,
                                       std::vector<RangeOnY>& out) const {
    // A cell counts when its box touches the area at all, so thin shapes that miss every cell
    // centre still yield cells.
    scan_first_runs(*this, area, CellBoxTest{*this, area, 0, 0, 0}, out);
}

void GridCellHelper::divideOBB2DIntoSubsets(const OBB2D& box, int rows, int columns,
                                            std::vector<OBB2D>& out) const {
    // Both overloads share divide and differ only in how each piece is stored.
    divide(box, rows, columns, out);
}

void GridCellHelper::divideOBB2DIntoSubsets(const OBB2D& box, int rows, int columns,
                                            std::vector<OrientedRectangleF>& out) const {
    divide(box, rows, columns, out);
}

void GridCellHelper::sfGetMinMaxOf4(float a, float b, float c, float d, float& min, float& max) {
    // Uses four comparisons: each pair is put in order, then the two minima and the two maxima are
    // compared.
    const bool abOrdered = a < b;
    const float minAB = abOrdered ? a : b;
    const float maxAB = abOrdered ? b : a;
    const bool cdOrdered = c < d;
    const float minCD = cdOrdered ? c : d;
    const float maxCD = cdOrdered ? d : c;
    min = minAB < minCD ? minAB : minCD;
    max = maxAB > maxCD ? maxAB : maxCD;
}

}  // namespace vexa::algorithm
