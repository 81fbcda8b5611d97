// The exclude or include source list of a log appender: entries are source names or dotted
// prefixes. The owner may replace or extend it at any time, also while the manager's worker and
// logging threads match sources against it.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace vexa::system::util {

// Copy-on-write: matching reads the current immutable copy of the entries, and every change
// publishes a new copy. The filter runs on every record's path, so reading takes no mutex.
class LogSourceList {
public:
    LogSourceList();
    LogSourceList(const LogSourceList&) = delete;
    LogSourceList& operator=(const LogSourceList&) = delete;

    // Replaces every entry.
    LogSourceList& operator=(std::vector<std::string> entries);
    void push_back(std::string entry);
    void clear();

    // The entries as they are now.
    std::vector<std::string> entries() const;
    // True when `source` equals an entry or continues one after a dot.
    bool matches(const std::string& source) const;

private:
    using Entries = std::vector<std::string>;

    boost::shared_ptr<const Entries> load_() const;

    // Read and written only through the atomic shared_ptr operations.
    boost::shared_ptr<const Entries> entries_;
};

}  // namespace vexa::system::util
