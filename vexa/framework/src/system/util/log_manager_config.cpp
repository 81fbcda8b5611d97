// The LogManager operations that apply a log configuration. They make diagnosis publishers, so
// they sit above the topics and the diagnosis channel, while the rest of the manager lies below.
#include <algorithm>
#include <utility>

#include <boost/make_shared.hpp>

#include "system/util/console_log_appender.h"
#include "system/util/diagnosis_publisher_log_appender.h"
#include "system/util/file_log_appender.h"
#include "system/util/log_config.h"
#include "system/util/log_manager.h"

namespace vexa::system::util {

namespace {

using AppenderList = std::list<boost::shared_ptr<LogAppender>>;

const char* const kDefaultPublisherTopicSuffix = "/log_message";

// Set before the appender is added to a manager.
void apply_source_lists(LogAppender& appender, const LogAppenderConfig& config) {
    appender.excludeSources() = config.excludeLogSources;
    appender.includeSources() = config.includeLogSources;
}

// Made without any log manager lock held: each registers its topic with the diagnosis manager.
AppenderList make_diagnosis_publishers(
    const std::vector<DiagnosisPublisherLogAppenderConfig>& publishers, const std::string& prefix) {
    AppenderList made;
    if (publishers.empty()) {
        if (!prefix.empty()) {
            made.push_back(boost::make_shared<DiagnosisPublisherLogAppender>(
                prefix + kDefaultPublisherTopicSuffix, info));
        }
        return made;
    }
    for (const DiagnosisPublisherLogAppenderConfig& publisher : publishers) {
        auto appender =
            boost::make_shared<DiagnosisPublisherLogAppender>(publisher.topic, publisher.logLevel);
        apply_source_lists(*appender, publisher);
        made.push_back(appender);
    }
    return made;
}

}  // namespace

void LogManager::configWith(const LogConfig& config, std::string prefix) {
    // Built before the lock: file appenders create folders, rotate and open files and may log
    // why they cannot.
    AppenderList appenders;
    auto console = boost::make_shared<ConsoleLogAppender>(config.console.logLevel);
    apply_source_lists(*console, config.console);
    appenders.push_back(console);
    for (const FileLogAppenderConfig& file : config.files) {
        auto appender = boost::make_shared<FileLogAppender>(file.filename, file.logLevel,
                                                            file.append, file.max_file_size_MB,
                                                            file.max_backup_index, file.encrypt);
        apply_source_lists(*appender, file);
        appenders.push_back(appender);
    }
    AppenderList publishers = make_diagnosis_publishers(config.diagnosis_publishers, prefix);
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        config_ = config;
        appenders_.swap(appenders);
        addDiagnosisPublisherAppenders_(std::move(publishers));
    }
    // `appenders` now holds the previous ones, released here outside the lock; each is destroyed
    // (its file closed) once the worker no longer holds it.
}

void LogManager::updateDiagnosisPublisherAppenders(
    const std::vector<DiagnosisPublisherLogAppenderConfig>& publishers,
    const std::vector<std::string>& keptTopics, std::string prefix) {
    AppenderList made = make_diagnosis_publishers(publishers, prefix);
    boost::lock_guard<boost::mutex> lock(mutex_);
    clearDiagnosisPublisherAppenders_(keptTopics);
    addDiagnosisPublisherAppenders_(std::move(made));
}

std::vector<FileLogAppenderConfig> LogManager::getFileAppendersConfig() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return config_.files;
}

void LogManager::clearDiagnosisPublisherAppenders_(const std::vector<std::string>& keptTopics) {
    appenders_.remove_if([&](const boost::shared_ptr<LogAppender>& appender) {
        const auto* publisher = dynamic_cast<const DiagnosisPublisherLogAppender*>(appender.get());
        return publisher != nullptr && std::find(keptTopics.begin(), keptTopics.end(),
                                                 publisher->getTopic()) == keptTopics.end();
    });
}

void LogManager::addDiagnosisPublisherAppenders_(AppenderList publishers) {
    appenders_.splice(appenders_.end(), publishers);
}

}  // namespace vexa::system::util
