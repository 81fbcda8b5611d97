// The REST exchange objects: header values keep both kinds, and reading a header the request does
// not hold enters it.
#include "vexa/robot_platforms/detail/https/velmaris_https_request.h"

#include <string>

#include <gtest/gtest.h>

#include "vexa/robot_platforms/detail/https/velmaris_https_response.h"

namespace vexa::robot_platforms::detail {
namespace {

TEST(VelmarisHttpsRequestTest, HeaderValuesKeepBothKindsAndReadingEntersMissingNames) {
    VelmarisHttpsRequest request("GET", "/api/core/locationprovider/pose");
    EXPECT_EQ(request.getMethod(), "GET");
    EXPECT_EQ(request.getResource(), "/api/core/locationprovider/pose");
    EXPECT_TRUE(request.getHeaders().empty());
    EXPECT_TRUE(request.getBody().empty());

    // A name read but never set goes on the wire with an empty value.
    EXPECT_EQ(request.getHeaderAsString("X-Missing"), "");
    ASSERT_EQ(request.getHeaders().count("X-Missing"), 1u);
    EXPECT_TRUE(request.getHeaders().at("X-Missing").isString());

    request.setHeader("Count", 5);
    EXPECT_EQ(request.getHeaderAsString("Count"), "");
    EXPECT_EQ(request.getHeaderAsInt("Count"), 5);
    request.setHeader("Count", std::string("five"));
    EXPECT_TRUE(request.getHeaders().at("Count").isString());
    EXPECT_EQ(request.getHeaderAsInt("Count"), 5);
    EXPECT_EQ(request.getHeaderAsString("Count"), "five");

    // Names differing in case are two headers, ordered byte by byte.
    request.setHeader("accept", std::string("text/plain"));
    request.setHeader("Accept", std::string("application/json"));
    EXPECT_EQ(request.getHeaders().size(), 4u);
    EXPECT_EQ(request.getHeaders().begin()->first, "Accept");

    EXPECT_EQ(request.getHeaderAsInt("Absent"), 0);
    EXPECT_FALSE(HttpHeaderValue(3).isString());
    EXPECT_EQ(HttpHeaderValue(3).getAsString(), "");
    EXPECT_EQ(HttpHeaderValue().getAsInt(), 0);
}

TEST(VelmarisHttpsRequestTest, ADefaultResponseIsEmpty) {
    const VelmarisHttpsResponse response;
    EXPECT_EQ(response.getStatus(), "");
    EXPECT_TRUE(response.getHeaders().empty());
    EXPECT_TRUE(response.getBody().empty());
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
