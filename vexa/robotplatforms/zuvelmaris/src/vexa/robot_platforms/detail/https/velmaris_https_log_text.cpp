/*
 * Turns header lines, bodies and whole replies into bounded log text. A credential header's value
 * is replaced by a mask before the line is bounded, and every piece goes through
 * loggable_frame_text with a limit that leaves room for the cut mark. The reply form shares one
 * limit between the status and the body, so the body gets only what the status left.
 */
#include "vexa/robot_platforms/detail/https/velmaris_https_log_text.h"

#include <cctype>

#include "vexa/robot_platforms/detail/velmaris_log_text.h"

namespace vexa::robot_platforms::detail {
namespace {

// Header names whose value carries credentials: Authorization, Proxy-Authorization, Cookie and
// Set-Cookie.
const char* const kCredentialHeaderWords[] = {"authorization", "cookie"};
const char kMaskedHeaderValue[] = " ***";
// Room for the mark that a cut text ends with.
constexpr std::size_t kHttpsCutMarkBytes = 3;
constexpr std::size_t kHttpsTextBytes = kMaxLoggedHttpsBytes - kHttpsCutMarkBytes;

// Lower-cases the name and looks for each word anywhere in it, so "Proxy-Authorization" and
// "Set-Cookie" match as well.
bool is_credential_header(const std::string& name) {
    std::string lower(name);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* word : kCredentialHeaderWords) {
        if (lower.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string loggable_https_bytes(const char* data, std::size_t size, std::size_t maxBytes) {
    return loggable_frame_text(data, size, maxBytes);
}

}  // namespace

// Only the text before the first colon counts as the name, and a line without a colon is logged as
// it is. For example, "Authorization: Bearer x" becomes "Authorization: ***".
std::string loggable_header_line(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && is_credential_header(line.substr(0, colon))) {
        const std::string masked = line.substr(0, colon + 1) + kMaskedHeaderValue;
        return loggable_https_bytes(masked.data(), masked.size(), kHttpsTextBytes);
    }
    return loggable_https_bytes(line.data(), line.size(), kHttpsTextBytes);
}

std::string loggable_body_text(const std::vector<unsigned char>& body) {
    return loggable_https_bytes(reinterpret_cast<const char*>(body.data()), body.size(),
                                kHttpsTextBytes);
}

std::string loggable_response_text(const std::string& status,
                                   const std::vector<unsigned char>& body) {
    std::string text = loggable_https_bytes(status.data(), status.size(), kHttpsTextBytes);
    // A status that already fills the limit leaves no room for the line feed or the body.
    if (text.size() >= kHttpsTextBytes) {
        return text;
    }
    text += '\n';
    // The body gets what remains. A status that comes back as 20 bytes, plus the line feed, leaves
    // 253 - 21 = 232 bytes.
    text += loggable_https_bytes(reinterpret_cast<const char*>(body.data()), body.size(),
                                 kHttpsTextBytes - text.size());
    return text;
}

}  // namespace vexa::robot_platforms::detail
