#include "system/util/log_scope.h"

#include <array>
#include <type_traits>

#include <boost/make_shared.hpp>

namespace vexa::system::util {

static_assert(std::is_trivially_destructible<std::mutex>::value,
              "a scope's mutex must stay usable after the scope's destructor has run");

namespace {

std::atomic<uint64_t> g_nameSerials{0};

uint64_t next_name_serial() {
    return g_nameSerials.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The names a thread took from the scopes it logs through, with what the default manager's filter
// said about each. A log call then touches no count and no lock that other threads share.
struct ScopeName {
    const LogScope* scope = nullptr;
    uint64_t serial = 0;
    boost::shared_ptr<const std::string> name;
    detail::FilterAnswers answers;
};

// Set when this thread's names are gone (the thread is ending): its log calls take the name anew.
thread_local bool t_scopeNamesGone = false;

struct ScopeNames {
    ~ScopeNames() { t_scopeNamesGone = true; }

    // Direct-mapped by the scope's address: a thread mostly logs through a few scopes.
    std::array<ScopeName, 16> entries;
};

ScopeName* this_thread_entry_for(const LogScope* scope) {
    if (t_scopeNamesGone) {
        return nullptr;
    }
    thread_local ScopeNames names;
    const auto address = reinterpret_cast<std::uintptr_t>(scope);
    return &names.entries[(address >> 4 ^ address >> 10) % names.entries.size()];
}

}  // namespace

LogScope::LogScope(const std::string& source)
    : source_(boost::make_shared<const std::string>(source)), nameSerial_(next_name_serial()) {}

LogScope::~LogScope() {
    boost::shared_ptr<const std::string> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released.swap(source_);
        nameSerial_.store(0, std::memory_order_release);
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
        nameSerial_.store(next_name_serial(), std::memory_order_release);
    }
    return source_;
}

const boost::shared_ptr<const std::string>* LogScope::cachedSource_(
    detail::FilterAnswers*& answers) const {
    ScopeName* entry = this_thread_entry_for(this);
    if (entry == nullptr) {
        return nullptr;
    }
    const uint64_t serial = nameSerial_.load(std::memory_order_acquire);
    if (serial == 0 || entry->scope != this || entry->serial != serial) {
        boost::shared_ptr<const std::string> name = getSourcePtr();
        uint64_t taken = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The serial of the name taken, unless the scope was renamed in between.
            if (source_ == name) {
                taken = nameSerial_.load(std::memory_order_relaxed);
            }
        }
        if (taken == 0) {
            return nullptr;
        }
        entry->scope = this;
        entry->serial = taken;
        entry->name.swap(name);
        entry->answers = detail::FilterAnswers();
    }
    answers = &entry->answers;
    return &entry->name;
}

std::string LogScope::getSource() const {
    return *getSourcePtr();
}

void LogScope::setSource(const std::string& source) {
    boost::shared_ptr<const std::string> name = boost::make_shared<const std::string>(source);
    const uint64_t serial = next_name_serial();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        source_.swap(name);
        nameSerial_.store(serial, std::memory_order_release);
    }
    // `name` now holds the old name and releases it here, outside the mutex.
}

void LogScope::vlog(LogLevel level, const char* format, va_list args) const {
    detail::FilterAnswers* answers = nullptr;
    if (const boost::shared_ptr<const std::string>* source = cachedSource_(answers)) {
        detail::vlog_source(*source, *answers, level, format, args);
    } else {
        detail::vlog_source(getSourcePtr(), level, format, args);
    }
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
