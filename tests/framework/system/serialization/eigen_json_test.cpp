// JSON forms of the fixed-size Eigen vectors and the 4x4 matrix.
#include <gtest/gtest.h>
#include <json/value.h>

#include "support/json_form.h"
#include "system/serialization/eigen_json.h"

namespace vexa::test {
namespace {

TEST(EigenJsonTest, VectorsUseXyzwKeys) {
    // Integer vectors write JSON integers, float vectors widened reals.
    expectJsonForm(Eigen::Vector2i(7, -8), R"({"x":7,"y":-8})");
    expectJsonForm(Eigen::Vector3i(1, 2, 3), R"({"x":1,"y":2,"z":3})");
    expectJsonForm(Eigen::Vector4i(1, -2, 3, -4), R"({"x":1,"y":-2,"z":3,"w":-4})");
    // 0.1f is not exact in binary, so its widened double prints as 0.10000000149011612, while
    // whole values still print with .0, which keeps them reals.
    expectJsonForm(Eigen::Vector2f(0.1f, 2), R"({"x":0.10000000149011612,"y":2.0})");
    expectJsonForm(Eigen::Vector3f(0.5f, -2.5f, 1e30f),
                   R"({"x":0.5,"y":-2.5,"z":1.0000000150474662e+30})");
    expectJsonForm(Eigen::Vector4f(1, 2, 3, 4.25f), R"({"x":1.0,"y":2.0,"z":3.0,"w":4.25})");
}

TEST(EigenJsonTest, VectorReaderTakesMissingAsZeroAndRejectsNonObjects) {
    expectJsonReadsAs<Eigen::Vector3f>("null", R"({"x":0.0,"y":0.0,"z":0.0})");
    // The integer reader truncates the real 2.9 to 2, and the absent x reads as 0.
    expectJsonReadsAs<Eigen::Vector2i>(R"({"y":2.9})", R"({"x":0,"y":2})");
    // These errors are jsoncpp's own type checks, reported as Json::LogicError.
    expectJsonRejected<Eigen::Vector3f, Json::LogicError>("1", "requires objectValue");
    expectJsonRejected<Eigen::Vector2f, Json::LogicError>(R"({"x":"a"})",
                                                          "not convertible to double");
}

TEST(EigenJsonTest, MatrixIsWrittenRowByRow) {
    Eigen::Matrix4d matrix;
    for (int i = 0; i < 16; ++i) {
        // Entry (r, c) gets 4r + c + 0.5, so i = 6 fills (1, 2) with 6.5, and reading the rows in
        // order gives 0.5 up to 15.5.
        matrix(i / 4, i % 4) = i + 0.5;
    }
    expectJsonForm(matrix,
                   "[0.5,1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5,9.5,10.5,11.5,12.5,13.5,14.5,15.5]");
}

TEST(EigenJsonTest, MatrixReaderFallsBackToIdentity) {
    const char* identity = "[1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0]";
    // Null and an object, neither of them an array, both read as the identity.
    expectJsonReadsAs<Eigen::Matrix4d>("null", identity);
    expectJsonReadsAs<Eigen::Matrix4d>("{}", identity);
    // A short array keeps the identity's entries where it ends.
    expectJsonReadsAs<Eigen::Matrix4d>(
        "[5,6]", "[5.0,6.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0]");
}

}  // namespace
}  // namespace vexa::test
