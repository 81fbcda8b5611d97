// The outline of a reply read before any JSON is parsed: the values a reader would build, and the
// top-level request id.
#include "vexa/robot_platforms/detail/velmaris_reply_outline.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexa::robot_platforms::detail {
namespace {

// Row by row, the outline counts values and reads the id. {"request_id":7,"result":[1,2,3]} gives
// 6 values: the object, 7, the array and its three numbers. The id is read only as a top-level
// unsigned 32-bit integer, so 4294967296, 1.5, "7", a nested id and an id inside a string all give
// none. Only the first document counts, giving 1+1. An empty reply still counts 1 value, and
// comments inside the text are skipped.
TEST(VelmarisReplyOutlineTest, TheOutlineCountsValuesAndReadsTheTopLevelId) {
    struct Row {
        std::string reply;
        std::size_t values;
        bool hasRequestId;
        std::uint32_t requestId;
    };
    const std::vector<Row> rows = {
        {R"({"request_id":7,"result":[1,2,3]})", 6, true, 7},
        {R"({ "result" : {"a":[],"b":"x,[{"} , "request_id" : 4294967295 })", 6, true, 4294967295u},
        {R"({"request_id":4294967296,"result":1})", 3, false, 0},
        {R"({"request_id":1.5,"result":1})", 3, false, 0},
        {R"({"request_id":"7","result":1})", 3, false, 0},
        {R"({"result":{"request_id":7}})", 3, false, 0},
        {R"({"s":"\"request_id\":7"})", 2, false, 0},
        {"[1 /* \" , */ ,2 // ,\n ,3]", 4, false, 0},
        {R"({"request_id":7}{"request_id":8,"result":[1,2]})", 1 + 1, true, 7},
        {"", 1, false, 0},
        {"{\"request_i", 2, false, 0},
    };
    for (const Row& row : rows) {
        // outline_reply takes a pointer and a length rather than a string, so an empty reply is
        // passed with size 0.
        const ReplyOutline outline = outline_reply(row.reply.data(), row.reply.size());
        EXPECT_EQ(outline.values, row.values) << row.reply;
        EXPECT_EQ(outline.hasRequestId, row.hasRequestId) << row.reply;
        EXPECT_EQ(outline.requestId, row.requestId) << row.reply;
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
