// What the REST transport may log: credentials masked, every text within 256 bytes.
#include "vexa/robot_platforms/detail/https/velmaris_https_log_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexa::robot_platforms::detail {
namespace {

// Copies the text byte for byte into the form the body and response functions take.
std::vector<unsigned char> https_log_bytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Credential header names are matched in any case, and their value becomes "***" after one space,
// even when the line had no space after the colon. Other lines pass unchanged except a carriage
// return, which is escaped as \x0d.
TEST(VelmarisHttpsLogTextTest, CredentialHeadersAreMasked) {
    const struct {
        const char* line;
        const char* logged;
    } rows[] = {
        {"Authorization: Bearer abc.def", "Authorization: ***"},
        {"authorization:Basic dXNlcjpwYXNz", "authorization: ***"},
        {"Proxy-Authorization: Basic eA==", "Proxy-Authorization: ***"},
        {"Cookie: session=42", "Cookie: ***"},
        {"Set-Cookie: session=42; HttpOnly", "Set-Cookie: ***"},
        {"Content-Type: application/json", "Content-Type: application/json"},
        {"Accept: application/json\r", "Accept: application/json\\x0d"},
        {"no colon at all", "no colon at all"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(loggable_header_line(row.line), row.logged) << row.line;
    }
}

TEST(VelmarisHttpsLogTextTest, TextsAreCutAt256Bytes) {
    const std::string longValue(1000, 'v');
    const std::string header = loggable_header_line("X-Long: " + longValue);
    // The 1000-byte value is cut so the whole line, its trailing "..." included, is exactly the
    // limit.
    EXPECT_EQ(header.size(), kMaxLoggedHttpsBytes);
    EXPECT_EQ(header.substr(header.size() - 3), "...");

    EXPECT_EQ(loggable_body_text(https_log_bytes(longValue)).size(), kMaxLoggedHttpsBytes);
    // Only the password's value is masked; the keys and the other values stay.
    EXPECT_EQ(loggable_body_text(https_log_bytes("{\"password\":\"hunter2\",\"n\":1}")),
              "{\"password\":\"***\",\"n\":1}");
    // Bytes that are not printable are written as \x and two lowercase hex digits.
    EXPECT_EQ(loggable_body_text(https_log_bytes(std::string("\x01\xff", 2))), "\\x01\\xff");

    // The status line and the body are joined by one newline.
    EXPECT_EQ(loggable_response_text("HTTP/1.1 200 OK", https_log_bytes("{}")),
              "HTTP/1.1 200 OK\n{}");
    EXPECT_EQ(loggable_response_text("HTTP/1.1 200 OK", https_log_bytes(longValue)).size(),
              kMaxLoggedHttpsBytes);
    // The cut applies to the joined text, even when the status line alone is over the limit.
    EXPECT_EQ(loggable_response_text(longValue, https_log_bytes(longValue)).size(),
              kMaxLoggedHttpsBytes);
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
