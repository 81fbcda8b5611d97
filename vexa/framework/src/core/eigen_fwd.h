// Eigen's matrix template and aligned allocator by name only, for headers that name Eigen types in
// declarations and need not pay for Eigen/Core (about 110,000 preprocessed lines). Spell a type
// with all six template arguments, as Eigen's defaults give them for its shape; where a source
// also sees the usual typedef of the same name, a different spelling is a conflicting declaration.
#pragma once

namespace Eigen {

template <typename Scalar, int Rows, int Cols, int Options, int MaxRows, int MaxCols>
class Matrix;

template <class T>
class aligned_allocator;

}  // namespace Eigen
