// Eigen's matrix template, its aligned allocator and the fixed-size names the kit's headers use,
// for headers that name Eigen types only in declarations and need not pay for Eigen/Core (about
// 110,000 preprocessed lines). The typedefs spell out Eigen's default options for each shape;
// Eigen/Core declares the same names, so a source that includes both rejects any difference.
#pragma once

namespace Eigen {

template <typename Scalar, int Rows, int Cols, int Options, int MaxRows, int MaxCols>
class Matrix;

template <class T>
class aligned_allocator;

typedef Matrix<float, 2, 1, 0, 2, 1> Vector2f;
typedef Matrix<float, 3, 1, 0, 3, 1> Vector3f;
typedef Matrix<double, 3, 3, 0, 3, 3> Matrix3d;
typedef Matrix<double, 4, 4, 0, 4, 4> Matrix4d;

}  // namespace Eigen
