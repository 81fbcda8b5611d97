/*
 * Turns a failed operation's error code, or a named failure such as a timed-out wait, into a
 * thrown platform exception. handle() sends platform codes through the error table's rows, and
 * treats a category that only shares the platform's name as the platform's. Socket and stream
 * codes become lost-connection or timeout exceptions, or a logged ConnectionFailException carrying
 * the system's message. The other methods each raise one table code's exception; error() always
 * throws std::runtime_error.
 */
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

#include <cstring>
#include <stdexcept>

#include "system/util/log_scope.h"
#include "system/util/string_utils.h"
#include "vexa/robot_platforms/detail/velmaris_error_table.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

static vexa::system::util::LogScope s_logger("vexa.robot_platforms.detail.VelmarisErrorHandler");

namespace vexa::robot_platforms::detail {
namespace {

// A category of another object that also calls itself "velmaris" (a second copy of the
// category in another module) counts as the platform's.
bool is_platform_category(const boost::system::error_category& category) {
    const boost::system::error_category& platform = velmaris::error_category();
    // Identity compares the category objects, so a copy from another module fails here and falls
    // to the name test.
    if (category == platform) {
        return true;
    }
    const char* name = category.name();
    const char* platformName = platform.name();
    // Either name being null means the categories are not treated as the same.
    return name != nullptr && platformName != nullptr && std::strcmp(name, platformName) == 0;
}

// A value without a row is a connection failure.
[[noreturn]] void raise_platform_code(int value) {
    if (const VelmarisErrorRow* row = find_error_row(value)) {
        // Each row's raise throws, so control reaches the line below only for values without a
        // row.
        row->raise(row->exceptionMessage);
    }
    // This text, "connection failure", differs from the connection_fail row's "connection fail".
    throw ConnectionFailException("connection failure");
}

// Socket and stream failures arrive in the system's or the I/O library's categories.
[[noreturn]] void raise_foreign_code(const boost::system::error_code& ec) {
    namespace errc = boost::system::errc;
    // The comparisons use Boost's error_condition equivalence, so these match across the system
    // and I/O categories.
    if (ec == errc::connection_reset || ec == errc::connection_aborted) {
        throw ConnectionLostException("connection lost");
    }
    if (ec == errc::timed_out) {
        throw ConnectionTimeOutException("connection timeout");
    }
    // The UTF-8 copy is only for the log: if the code-page conversion fails, the log shows an
    // empty message, while the exception still gets the original text.
    const std::string message = ec.message();
    std::wstring wide;
    std::string utf8;
    if (system::util::acp_to_wcs(wide, message.c_str(), message.size())) {
        system::util::wcs_to_utf8(utf8, wide);
    }
    s_logger.warn_out("Unknown error, value:%d, message: %s", ec.value(), utf8.c_str());
    throw ConnectionFailException(message);
}

}  // namespace

void VelmarisErrorHandler::handle(const boost::system::error_code& ec) {
    if (ec.value() == 0) {
        return;
    }
    // A platform code that has no row still throws, as ConnectionFailException.
    if (is_platform_category(ec.category())) {
        raise_platform_code(ec.value());
    }
    raise_foreign_code(ec);
}

void VelmarisErrorHandler::timeout() {
    raise_platform_code(velmaris::connection_timeout);
}

void VelmarisErrorHandler::request_timeout() {
    raise_platform_code(velmaris::request_timeout);
}

void VelmarisErrorHandler::bad_request() {
    raise_platform_code(velmaris::http_bad_request);
}

void VelmarisErrorHandler::bad_response() {
    raise_platform_code(velmaris::parse_invalid);
}

void VelmarisErrorHandler::error(const std::string& /*code*/, const std::string& message) {
    throw std::runtime_error(message);
}

}  // namespace vexa::robot_platforms::detail
