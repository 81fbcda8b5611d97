/*
 * Loads composite maps from a stream or a file, in two styles. The plain overloads let failures
 * propagate as exceptions. The overloads that take an error string catch every failure, store its
 * text there, return an empty pointer, and clear the string on success. Each load is passed to the
 * one CompositeMapReaderImpl held by the reader. mergeFiles loads one file per floor through the
 * error-string path and gathers every layer into one new map, tagging each layer with its floor,
 * building and index.
 */
#include "vexa/robot_platforms/objects/composite_map_reader.h"

#include <set>

#include <boost/make_shared.hpp>

#include "system/io/file_stream.h"
#include "system/util/string_utils.h"
#include "vexa/robot_platforms/objects/composite_map_failure_text.h"
#include "vexa/robot_platforms/objects/composite_map_reader_impl.h"

namespace vexa::robot_platforms::objects {

namespace {

// Both file paths use this text: the throwing path raises it and the reporting path stores it in
// the error string.
const char* const kReaderOpenFailed = "failed to open input file";

// Sets the error text and returns an empty pointer, so each failed check in mergeFiles is one
// return.
boost::shared_ptr<CompositeMap> failedFloorMerge(std::string& error, const char* message) {
    error = message;
    return boost::shared_ptr<CompositeMap>();
}

}  // namespace

CompositeMapReader::CompositeMapReader() : impl_(std::make_unique<CompositeMapReaderImpl>()) {}

// Defaulted here, after the impl header, so the unique_ptr's deleter sees the complete
// CompositeMapReaderImpl.
CompositeMapReader::~CompositeMapReader() = default;

boost::shared_ptr<CompositeMap> CompositeMapReader::loadStream(system::io::IStream& stream) {
    return impl_->loadFromStream(stream);
}

boost::shared_ptr<CompositeMap> CompositeMapReader::loadStream(std::string& error,
                                                               system::io::IStream& stream) {
    return doLoadFromStream_(error, stream);
}

boost::shared_ptr<CompositeMap> CompositeMapReader::loadFile(const std::string& path) {
    return loadFileThrowing_(path);
}

boost::shared_ptr<CompositeMap> CompositeMapReader::loadFile(const std::wstring& path) {
    return loadFileThrowing_(path);
}

boost::shared_ptr<CompositeMap> CompositeMapReader::loadFile(std::string& error,
                                                             const std::string& path) {
    return loadFileReporting_(error, path);
}

boost::shared_ptr<CompositeMap> CompositeMapReader::loadFile(std::string& error,
                                                             const std::wstring& path) {
    return loadFileReporting_(error, path);
}

// Every exception is turned into text by compositeMapFailureText. The error string is cleared only
// on success, so a message from an earlier call never outlives a good load.
boost::shared_ptr<CompositeMap> CompositeMapReader::doLoadFromStream_(std::string& error,
                                                                      system::io::IStream& stream) {
    boost::shared_ptr<CompositeMap> map;
    try {
        map = impl_->loadFromStream(stream);
    } catch (...) {
        error = detail::compositeMapFailureText(std::current_exception());
        return boost::shared_ptr<CompositeMap>();
    }
    error.clear();
    return map;
}

// Instantiated for both narrow and wide paths. An open failure throws here, and load failures
// propagate from the impl.
template <typename Path>
boost::shared_ptr<CompositeMap> CompositeMapReader::loadFileThrowing_(const Path& path) {
    system::io::FileStream file;
    if (!file.open(path, system::io::OpenFileModeRead)) {
        throwCompositeMapException(kReaderOpenFailed);
    }
    return impl_->loadFromStream(file);
}

// An open failure is reported without any exception. A load failure is reported through
// doLoadFromStream_, which also clears the error on success.
template <typename Path>
boost::shared_ptr<CompositeMap> CompositeMapReader::loadFileReporting_(std::string& error,
                                                                       const Path& path) {
    system::io::FileStream file;
    if (!file.open(path, system::io::OpenFileModeRead)) {
        error = kReaderOpenFailed;
        return boost::shared_ptr<CompositeMap>();
    }
    return doLoadFromStream_(error, file);
}

boost::shared_ptr<CompositeMap> CompositeMapReader::mergeFiles(
    std::string& error, std::vector<MapDescription>& floors) {
    auto merged = boost::make_shared<CompositeMap>();
    std::set<std::string> floorKeys;
    bool defaultSeen = false;
    // Floors are handled in vector order. The first failure returns at once and drops everything
    // merged so far.
    for (std::size_t i = 0; i < floors.size(); ++i) {
        const MapDescription& floor = floors[i];
        // The floor's index as decimal text, e.g. the third floor gives "2". It is used as both
        // the "default" value and each layer's "order".
        const std::string order = system::util::to_string(static_cast<unsigned long>(i));
        if (floor.floor.empty()) {
            return failedFloorMerge(error, "Floor can not by empty");
        }
        // The key is building text followed by floor text, so the same floor name in two buildings
        // is allowed.
        if (!floorKeys.insert(floor.building + floor.floor).second) {
            return failedFloorMerge(error, "Duplicate floor number");
        }
        const boost::shared_ptr<CompositeMap> loaded = loadFile(error, floor.path);
        // loadFile has already filled the error text, so it is left as it is.
        if (!loaded) {
            return boost::shared_ptr<CompositeMap>();
        }
        if (floor.isDefault) {
            if (defaultSeen) {
                return failedFloorMerge(error, "More than one default floor");
            }
            merged->metadata().set("default", order);
            defaultSeen = true;
        }
        for (const boost::shared_ptr<MapLayer>& layer : loaded->maps()) {
            layer->metadata().set("floor", floor.floor);
            layer->metadata().set("building", floor.building);
            layer->metadata().set("order", order);
            // Only layers of non-default floors whose usage is "explore" get the floor's
            // transform.
            if (!floor.isDefault && layer->getUsage() == "explore") {
                layer->metadata().set("transform", Eigen::Vector3f(floor.transform));
            }
            merged->maps().push_back(layer);
        }
    }
    // Also the result for an empty floors vector, since no floor could set defaultSeen.
    if (!defaultSeen) {
        return failedFloorMerge(error, "There is no default floor");
    }
    return merged;
}

}  // namespace vexa::robot_platforms::objects
