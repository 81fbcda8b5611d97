/*
 * Collects log records from chosen sources through an appender added to the default LogManager,
 * whose include list holds those sources plus the marker's. Every read goes through drain, which
 * returns and forgets all records collected so far, so records(), messages(), configReasons() and
 * clear() each consume what they see.
 */
#include "support/log_capture.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "system/util/log.h"
#include "system/util/log_appender.h"
#include "system/util/log_manager.h"
#include "system/util/uuid.h"

namespace vexa::test {

namespace {

const char* const kMarkerSource = "vexa.test.log_capture.marker";
// Above fatal, so only the include list lets records through.
constexpr auto kNothingByLevel = static_cast<system::util::LogLevel>(5);

}  // namespace

class LogCapture::Appender : public system::util::LogAppender {
public:
    Appender() : LogAppender(kNothingByLevel) {}

    // Logs a marker and waits for it: the worker writes records in order, so everything logged
    // before it from this thread has arrived.
    std::vector<CapturedLog> drain() {
        // A fresh id makes this marker unique, so a marker left by an earlier drain cannot end
        // this wait.
        const std::string marker = system::util::generateUuidString();
        system::util::info_out(kMarkerSource, "%s", marker.c_str());
        std::unique_lock<std::mutex> lock(mutex_);
        auto isMarker = [&](const CapturedLog& record) {
            return record.source == kMarkerSource && record.message == marker;
        };
        const bool arrived = changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::any_of(records_.begin(), records_.end(), isMarker);
        });
        if (!arrived) {
            throw std::runtime_error("log records did not arrive");
        }
        // find_if cannot return end here, because the wait only succeeded once the marker was
        // present. Records that arrived after it are still returned.
        records_.erase(std::find_if(records_.begin(), records_.end(), isMarker));
        std::vector<CapturedLog> result;
        for (CapturedLog& record : records_) {
            if (record.source != kMarkerSource) {
                result.push_back(std::move(record));
            }
        }
        records_.clear();
        return result;
    }

protected:
    void append_(const boost::shared_ptr<const system::util::LogData>& record) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copies the source, level and message out of the shared record, then wakes the drain
        // waiting for its marker.
        records_.push_back({record->getSource(), record->getLogLevel(), record->getMessage()});
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CapturedLog> records_;
};

LogCapture::LogCapture(std::vector<std::string> sources)
    : appender_(boost::shared_ptr<Appender>(new Appender)) {
    // The marker's source must be included, or drain would never see the marker and would throw
    // after ten seconds.
    sources.push_back(kMarkerSource);
    appender_->includeSources() = sources;
    system::util::LogManager::defaultManager()->addAppender(appender_);
    // Records logged before the capture began may still be on their way to the appenders.
    appender_->drain();
}

LogCapture::~LogCapture() {
    if (auto manager = system::util::LogManager::defaultManager()) {
        manager->removeAppender(appender_);
    }
}

std::vector<CapturedLog> LogCapture::records() {
    return appender_->drain();
}

std::vector<std::string> LogCapture::messages() {
    std::vector<std::string> result;
    for (const CapturedLog& record : records()) {
        result.push_back(record.message);
    }
    return result;
}

std::vector<std::string> LogCapture::configReasons() {
    std::vector<std::string> result;
    for (std::string& message : messages()) {
        // rfind at position 0 is a prefix test: messages starting with "Config content: " are
        // dropped and the rest are kept in order.
        if (message.rfind("Config content: ", 0) != 0) {
            result.push_back(std::move(message));
        }
    }
    return result;
}

void LogCapture::clear() {
    appender_->drain();
}

}  // namespace vexa::test
