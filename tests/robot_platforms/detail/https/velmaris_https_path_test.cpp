// The texts the REST client puts into URLs: caller text as path segments, and the host part of a
// connect's host text.
#include "vexa/robot_platforms/detail/https/velmaris_https_path.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace vexa::robot_platforms::detail {
namespace {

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

// The host without the https scheme and the path; what is left is for the caller to judge.
TEST(HttpsPathTest, TheHostPartLeavesOutTheSchemeAndThePath) {
    const struct {
        const char* text;
        const char* host;
    } rows[] = {
        {"robot", "robot"},
        {"https://robot", "robot"},
        {"HTTPS://robot/", "robot"},
        {"https://robot/api/core", "robot"},
        {"127.0.0.1/x", "127.0.0.1"},
        {"https://[::1]", "[::1]"},
        {"[fe80::1]/x", "[fe80::1]"},
        {"https://robot:8443", "robot:8443"},
        {"https://user@robot", "user@robot"},
        {"http://robot", ""},
        {"ftp://robot", ""},
        {"https://", ""},
        {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(host_part(row.text), row.host) << row.text;
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
