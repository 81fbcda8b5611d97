/*
 * Implements the exception root. The message is fixed at construction and Init fills in the throw
 * site later. toString builds the rendered text once into a mutable cache, and what() hands out
 * that cache.
 */
#include "system/exception_base.h"

#include <sstream>

namespace vexa::system::detail {

ExceptionBase::ExceptionBase(const std::string& message)
    : message_(message), file_("<unknown file>"), function_("<unknown func>"), line_(-1) {}

ExceptionBase::~ExceptionBase() {}

const char* ExceptionBase::what() const noexcept {
    // The pointer stays valid while the exception lives, since it points into the cached text.
    return toString().c_str();
}

std::string ExceptionBase::getClassName() const {
    return "ExceptionBase";
}

std::string ExceptionBase::getMessage() const {
    return message_;
}

void ExceptionBase::Init(const char* file, const char* function, int line) {
    file_ = file;
    function_ = function;
    line_ = line;
}

const std::string& ExceptionBase::toString() const {
    if (!text_.empty()) {
        return text_;
    }
    std::ostringstream out;
    // Without a positive line the site prefix is dropped: line -1 gives ": ExceptionBase: msg",
    // and an empty message drops its separator too.
    if (line_ > 0) {
        out << file_ << "(" << line_ << ")";
    }
    out << ": " << getClassName();
    const std::string message = getMessage();
    if (!message.empty()) {
        out << ": " << message;
    }
    text_ = out.str();
    return text_;
}

}  // namespace vexa::system::detail
