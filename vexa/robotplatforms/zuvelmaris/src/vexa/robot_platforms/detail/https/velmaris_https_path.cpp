/*
 * Percent-encodes caller text for REST paths and cuts a host text down to its host.
 * encoded_path_segments splits the text on "/" and hands each piece to encoded_path_segment, which
 * rejects pieces that would be empty or would move between path levels. host_part uses the
 * case-blind prefix test to drop the https scheme.
 */
#include "vexa/robot_platforms/detail/https/velmaris_https_path.h"

#include <cctype>
#include <stdexcept>

namespace vexa::robot_platforms::detail {

namespace {

bool is_unreserved_path_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool starts_with_ignoring_case(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string encoded_path_segment(const std::string& text) {
    if (text.empty() || text == "." || text == "..") {
        throw std::invalid_argument("path segment \"" + text + "\"");
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    // For example, "a b/c" becomes "a%20b%2Fc". An escaped byte takes three characters, so the
    // reserve is only a lower bound.
    for (const unsigned char c : text) {
        if (is_unreserved_path_byte(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

std::string encoded_path_segments(const std::string& text) {
    std::string encoded;
    std::size_t start = 0;
    for (;;) {
        // At the last segment find gives npos, and substr with that huge length takes the rest. So
        // "sensors/3/x" gives the segments "sensors", "3" and "x".
        const std::size_t slash = text.find('/', start);
        encoded += encoded_path_segment(text.substr(start, slash - start));
        if (slash == std::string::npos) {
            return encoded;
        }
        encoded += '/';
        start = slash + 1;
    }
}

std::string host_part(const std::string& hostText) {
    static const std::string kHttpsScheme = "https://";
    std::string host = hostText;
    if (starts_with_ignoring_case(host, kHttpsScheme)) {
        host.erase(0, kHttpsScheme.size());
    } else if (host.find("://") != std::string::npos) {
        return "";
    }
    // A bracketed address may hold no "/", so the first one after the host starts the path.
    return host.substr(0, host.find('/'));
}

}  // namespace vexa::robot_platforms::detail
