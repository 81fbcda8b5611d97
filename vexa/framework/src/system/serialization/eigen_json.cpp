/*
 * Gives the fixed-size Eigen vectors a keyed JSON object form through the shared record writer and
 * reader, and gives the 4x4 double matrix a flat array form. Each vector type gets its field list
 * from VectorFields through one macro, so writing and reading visit the same keys in the same
 * order.
 */
#include "system/serialization/eigen_json.h"

#include <algorithm>

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

// Not in an anonymous namespace: the vector forms' field lists (external names) derive from it.
namespace detail {

// A vector's coefficients in order under "x", "y", "z", "w".
template <typename Vector>
struct VectorFields {
    // Visits coefficient i under the i-th key, so a Vector3f (1, 2, 3) goes out as x 1, y 2, z 3.
    template <typename Record, typename Field>
    static void visit(Record& vector, Field& field) {
        static const char* const kKeys[] = {"x", "y", "z", "w"};
        static_assert(Vector::RowsAtCompileTime <= 4, "one key per coefficient");
        for (int i = 0; i < Vector::RowsAtCompileTime; ++i) {
            field(kKeys[i], vector[i]);
        }
    }
};

}  // namespace detail

// Specialises the field list and defines both Serializer members; it is expanded once for each
// vector type below, then undefined.
#define VEXA_DEFINE_JSON_VECTOR_FORM(Vector)                           \
    template <>                                                        \
    struct JsonRecordFields<Vector> : detail::VectorFields<Vector> {}; \
    Json::Value Serializer<Vector>::serialize(const Vector& value) {   \
        return write_json_record(value);                               \
    }                                                                  \
    Vector Serializer<Vector>::deserialize(const Json::Value& value) { \
        return read_json_record<Vector>(value);                        \
    }

VEXA_DEFINE_JSON_VECTOR_FORM(Eigen::Vector2i)
VEXA_DEFINE_JSON_VECTOR_FORM(Eigen::Vector3i)
VEXA_DEFINE_JSON_VECTOR_FORM(Eigen::Vector4i)
VEXA_DEFINE_JSON_VECTOR_FORM(Eigen::Vector2f)
VEXA_DEFINE_JSON_VECTOR_FORM(Eigen::Vector3f)
VEXA_DEFINE_JSON_VECTOR_FORM(Eigen::Vector4f)

#undef VEXA_DEFINE_JSON_VECTOR_FORM

Json::Value Serializer<Eigen::Matrix4d>::serialize(const Eigen::Matrix4d& value) {
    Json::Value result(Json::arrayValue);
    // Row by row, so entry (1, 2) lands at index 1*4+2 = 6.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result.append(value(row, column));
        }
    }
    return result;
}

Eigen::Matrix4d Serializer<Eigen::Matrix4d>::deserialize(const Json::Value& value) {
    // The identity is the result for a non-array, and it keeps its entries past the end of a short
    // array.
    Eigen::Matrix4d matrix = Eigen::Matrix4d::Identity();
    if (!value.isArray()) {
        return matrix;
    }
    // Entries past the sixteenth are ignored; index i fills row i/4, column i%4, so i = 6 fills
    // (1, 2).
    const Json::ArrayIndex count = std::min<Json::ArrayIndex>(value.size(), 16);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        matrix(i / 4, i % 4) = value[i].asDouble();
    }
    return matrix;
}

}  // namespace vexa::system::serialization::json
