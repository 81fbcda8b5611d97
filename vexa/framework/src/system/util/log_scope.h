// A named logger. Every source file keeps one file-static scope named by its dotted class path
// ("vexa.system.this_thread") and logs through it; records go to the default log manager.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <boost/shared_ptr.hpp>

#include "system/util/log.h"
#include "system/util/log_level.h"

namespace Json {
class Value;
}

namespace vexa::system::util {

// A scope named by a string literal is constant-initialised: it exists before any static
// initialiser runs and falls back to that state when destroyed, so static initialisers of other
// files, global destructors and detached threads may log through it while the process starts or
// exits. A scope named at run time logs under the empty name outside its lifetime.
class LogScope {
public:
    template <std::size_t N>
    constexpr explicit LogScope(const char (&source)[N]) noexcept
        : literalSource_(source), source_() {}
    explicit LogScope(const std::string& source);
    // Releases the name and leaves the scope as constant initialisation made it.
    ~LogScope();
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

    boost::shared_ptr<const std::string> getSourcePtr() const;
    std::string getSource() const;
    // Swaps in a new name; a log call that already holds the old name keeps it valid.
    void setSource(const std::string& source);

    void vlog(LogLevel level, const char* format, va_list args) const;
    void log(LogLevel level, const char* format, ...) const VEXA_PRINTF_FORMAT(3, 4);
    void debug_out(const char* format, ...) const VEXA_PRINTF_FORMAT(2, 3);
    void info_out(const char* format, ...) const VEXA_PRINTF_FORMAT(2, 3);
    void warn_out(const char* format, ...) const VEXA_PRINTF_FORMAT(2, 3);
    void error_out(const char* format, ...) const VEXA_PRINTF_FORMAT(2, 3);
    void fatal_out(const char* format, ...) const VEXA_PRINTF_FORMAT(2, 3);
    void vdebug_out(const char* format, va_list args) const;
    void vinfo_out(const char* format, va_list args) const;
    void vwarn_out(const char* format, va_list args) const;
    void verror_out(const char* format, va_list args) const;
    void vfatal_out(const char* format, va_list args) const;

    // A JSON record; the payload is moved out of `json` only when the record passes the filter.
    void log(LogLevel level, std::unique_ptr<Json::Value>& json) const;

private:
    // The name as the calling thread last took it, taken again only when `nameSerial_` moved on.
    const boost::shared_ptr<const std::string>* cachedSource_(
        detail::FilterAnswers*& answers) const;

    // Both constant-initialised; the mutex has no destructor to run (checked in the source), so
    // it still guards the name after the scope's destructor has run.
    mutable std::mutex mutex_;
    const char* literalSource_ = nullptr;
    // Made from the literal on first use when the scope was named by one. In a union so that no
    // member destructor releases it unguarded: the scope's destructor releases it under the
    // mutex, and a name made again by a late log call after that is kept for good.
    union {
        mutable boost::shared_ptr<const std::string> source_;
    };
    // Changed under the mutex with `source_`: a serial unique in the process for every name a
    // scope is given (0 while it has none), so that a thread may keep the name it took, and the
    // filter's answers about it, until the serial moves on.
    mutable std::atomic<uint64_t> nameSerial_{0};
};

}  // namespace vexa::system::util
