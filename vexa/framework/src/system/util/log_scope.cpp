#include "system/util/log_scope.h"

#include <type_traits>

#include <boost/make_shared.hpp>

namespace vexa::system::util {

static_assert(std::is_trivially_destructible<std::mutex>::value,
              "a scope's mutex must stay usable after the scope's destructor has run");

LogScope::LogScope(const std::string& source)
    : source_(boost::make_shared<const std::string>(source)) {}

LogScope::~LogScope() {
    boost::shared_ptr<const std::string> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released.swap(source_);
    }
}

boost::shared_ptr<const std::string> LogScope::getSourcePtr() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!source_) {
        if (literalSource_ == nullptr) {
            // Not cached: the constructor, when it runs later, overwrites the member unread.
            return boost::make_shared<const std::string>();
        }
        source_ = boost::make_shared<const std::string>(literalSource_);
    }
    return source_;
}

std::string LogScope::getSource() const {
    return *getSourcePtr();
}

void LogScope::setSource(const std::string& source) {
    boost::shared_ptr<const std::string> name = boost::make_shared<const std::string>(source);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        source_.swap(name);
    }
    // `name` now holds the old name and releases it here, outside the mutex.
}

void LogScope::vlog(LogLevel level, const char* format, va_list args) const {
    const boost::shared_ptr<const std::string> source = getSourcePtr();
    detail::vlog_source(*source, level, format, args);
}

void LogScope::log(LogLevel level, const char* format, ...) const {
    va_list args;
    va_start(args, format);
    vlog(level, format, args);
    va_end(args);
}

#define VEXA_DEFINE_SCOPE_LEVEL_FUNCTIONS(name, level)               \
    void LogScope::v##name(const char* format, va_list args) const { \
        vlog(level, format, args);                                   \
    }                                                                \
    void LogScope::name(const char* format, ...) const {             \
        va_list args;                                                \
        va_start(args, format);                                      \
        vlog(level, format, args);                                   \
        va_end(args);                                                \
    }

VEXA_DEFINE_SCOPE_LEVEL_FUNCTIONS(debug_out, debug)
VEXA_DEFINE_SCOPE_LEVEL_FUNCTIONS(info_out, info)
VEXA_DEFINE_SCOPE_LEVEL_FUNCTIONS(warn_out, warn)
VEXA_DEFINE_SCOPE_LEVEL_FUNCTIONS(error_out, error)
VEXA_DEFINE_SCOPE_LEVEL_FUNCTIONS(fatal_out, fatal)

#undef VEXA_DEFINE_SCOPE_LEVEL_FUNCTIONS

void LogScope::log(LogLevel level, std::unique_ptr<Json::Value>& json) const {
    const boost::shared_ptr<const std::string> source = getSourcePtr();
    util::log(*source, level, json);
}

}  // namespace vexa::system::util
