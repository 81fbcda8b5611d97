/*
 * Keeps the entries as an immutable shared vector that writers replace whole. Each write holds
 * writeMutex_, builds a new vector and publishes it, while matches loads the current copy through
 * the atomic shared_ptr operations and takes no lock. Publishing also refreshes the empty flag,
 * bumps the optional change counter and notifies the log filter.
 */
#include "system/util/log_source_list.h"

#include <algorithm>
#include <utility>

#include <boost/make_shared.hpp>

#include "system/util/log_appender.h"

namespace vexa::system::util {

LogSourceList::LogSourceList(std::atomic<unsigned>* changes)
    : changes_(changes), entries_(boost::make_shared<const Entries>()) {}

LogSourceList& LogSourceList::operator=(std::vector<std::string> entries) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    publish_(boost::make_shared<Entries>(std::move(entries)));
    return *this;
}

void LogSourceList::push_back(std::string entry) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    // Copies the current entries. The write mutex keeps two concurrent push_back calls from both
    // extending the same copy, which would lose one entry.
    auto extended = boost::make_shared<Entries>(*load_());
    extended->push_back(std::move(entry));
    publish_(std::move(extended));
}

void LogSourceList::clear() {
    *this = Entries();
}

std::vector<std::string> LogSourceList::entries() const {
    return *load_();
}

bool LogSourceList::matches(const std::string& source) const {
    // An empty list matches nothing, so the shared copy is not even loaded.
    if (empty_.load(std::memory_order_acquire)) {
        return false;
    }
    const boost::shared_ptr<const Entries> entries = load_();
    return std::any_of(entries->begin(), entries->end(),
                       [&](const std::string& entry) { return is_included_source(source, entry); });
}

void LogSourceList::publish_(boost::shared_ptr<const Entries> entries) {
    const bool empty = entries->empty();
    boost::atomic_store(&entries_, std::move(entries));
    empty_.store(empty, std::memory_order_release);
    if (changes_ != nullptr) {
        changes_->fetch_add(1, std::memory_order_release);
    }
    detail::log_filter_changed();
}

boost::shared_ptr<const LogSourceList::Entries> LogSourceList::load_() const {
    return boost::atomic_load(&entries_);
}

}  // namespace vexa::system::util
