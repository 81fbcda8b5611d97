#include "system/util/log_source_list.h"

#include <algorithm>
#include <utility>

#include <boost/make_shared.hpp>

#include "system/util/log_appender.h"

namespace vexa::system::util {

LogSourceList::LogSourceList() : entries_(boost::make_shared<const Entries>()) {}

LogSourceList& LogSourceList::operator=(std::vector<std::string> entries) {
    boost::shared_ptr<const Entries> replaced = boost::make_shared<Entries>(std::move(entries));
    boost::atomic_store(&entries_, std::move(replaced));
    return *this;
}

void LogSourceList::push_back(std::string entry) {
    boost::shared_ptr<const Entries> current = load_();
    boost::shared_ptr<const Entries> extended;
    // Retried when another writer published in between, so that no change is lost.
    do {
        auto copy = boost::make_shared<Entries>(*current);
        copy->push_back(entry);
        extended = std::move(copy);
    } while (!boost::atomic_compare_exchange(&entries_, &current, extended));
}

void LogSourceList::clear() {
    *this = Entries();
}

std::vector<std::string> LogSourceList::entries() const {
    return *load_();
}

bool LogSourceList::matches(const std::string& source) const {
    const boost::shared_ptr<const Entries> entries = load_();
    return std::any_of(entries->begin(), entries->end(),
                       [&](const std::string& entry) { return is_included_source(source, entry); });
}

boost::shared_ptr<const LogSourceList::Entries> LogSourceList::load_() const {
    return boost::atomic_load(&entries_);
}

}  // namespace vexa::system::util
