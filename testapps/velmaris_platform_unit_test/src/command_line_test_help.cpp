/*
 * Checks command-line text. A host is accepted if inet_pton parses it as IPv4 or IPv6. Otherwise
 * it must pass as a host name: at most 253 characters, split at every dot into labels that each
 * pass the label rules. Text made only of digits and dots is refused unless it parsed as an
 * address.
 */
#include "command_line_test_help.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

namespace {

// Limits for a whole host name and for one dot-separated label.
constexpr std::size_t kHostNameLength = 253;
constexpr std::size_t kHostLabelLength = 63;

// An empty label fails here, so "a..b", ".a" and a trailing dot as in "robot." are all refused.
bool isHostLabel(const std::string& label) {
    const auto letterDigitOrHyphen = [](unsigned char c) { return std::isalnum(c) || c == '-'; };
    return !label.empty() && label.size() <= kHostLabelLength && label.front() != '-' &&
           label.back() != '-' && std::all_of(label.begin(), label.end(), letterDigitOrHyphen);
}

}  // namespace

// inet_pton returns 1 only for text it fully parsed; 0 and -1 both fall through to the name rules.
bool isControllerHost(const std::string& text) {
    in_addr v4{};
    in6_addr v6{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1 ||
        ::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        return true;
    }
    // Digits and dots alone are an address or nothing.
    if (text.find_first_not_of("0123456789.") == std::string::npos ||
        text.size() > kHostNameLength) {
        return false;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        // When no dot is left, `dot` is npos and substr takes the rest of the text as the last
        // label.
        if (!isHostLabel(text.substr(start, dot - start))) {
            return false;
        }
        if (dot == std::string::npos) {
            return true;
        }
        start = dot + 1;
    }
}

bool isHelpFlag(const char* argument) {
    return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}
