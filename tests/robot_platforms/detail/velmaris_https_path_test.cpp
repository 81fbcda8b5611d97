// The texts the REST client puts into URLs: caller text as path segments.
#include "vexa/robot_platforms/detail/velmaris_https_path.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace vexa::robot_platforms::detail {
namespace {

// Each row gives the expected result of both encoders; nullptr means std::invalid_argument.
// encoded_path_segment escapes '/' as %2F, so the whole text stays one segment.
// encoded_path_segments keeps '/' and encodes each piece on its own. '%' always becomes %25, so
// "a/%2F/b#" gives "a/%252F/b%23". The multi-segment form refuses empty pieces, "." and "..",
// while "..." passes; ".." and "" fail in both forms.
TEST(HttpsPathTest, EachSegmentIsEncodedOnItsOwn) {
    const struct {
        const char* text;
        const char* segment;   // as one segment
        const char* segments;  // "/" making a deeper path
    } rows[] = {
        {"lidar", "lidar", "lidar"},
        {"sensors/3/flatten_depth_camera_scan", "sensors%2F3%2Fflatten_depth_camera_scan",
         "sensors/3/flatten_depth_camera_scan"},
        {"topic/list all?", "topic%2Flist%20all%3F", "topic/list%20all%3F"},
        {"a/%2F/b#", "a%2F%252F%2Fb%23", "a/%252F/b%23"},
        {"...", "...", "..."},
        {"./x", ".%2Fx", nullptr},
        {"x/..", "x%2F..", nullptr},
        {"a//b", "a%2F%2Fb", nullptr},
        {"/a", "%2Fa", nullptr},
        {"a/", "a%2F", nullptr},
        {"/", "%2F", nullptr},
        {"..", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // The single-segment check and the multi-segment check run independently for each row, so
        // one failing does not hide the other.
        if (row.segment != nullptr) {
            EXPECT_EQ(encoded_path_segment(row.text), row.segment);
        } else {
            EXPECT_THROW(encoded_path_segment(row.text), std::invalid_argument);
        }
        if (row.segments != nullptr) {
            EXPECT_EQ(encoded_path_segments(row.text), row.segments);
        } else {
            EXPECT_THROW(encoded_path_segments(row.text), std::invalid_argument);
        }
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
