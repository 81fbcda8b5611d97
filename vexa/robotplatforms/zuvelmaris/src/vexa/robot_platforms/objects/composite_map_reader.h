// Loads a composite map file from any readable stream that reports its position, or from a path,
// and merges the files of a building's floors into one multi-floor map. Each load comes twice:
// one throws, the other returns an empty pointer with the failure's text in `error`. One call at a
// time per instance.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <boost/shared_ptr.hpp>

#include "system/io/istream.h"
#include "vexa/robot_platforms/objects/composite_map.h"

namespace vexa::robot_platforms::objects {

class CompositeMapReaderImpl;

// One floor of a merge.
struct MapDescription {
    std::string path;
    // Never empty; with the building it names the floor uniquely.
    std::string floor;
    std::string building;
    // Recorded on the exploration layers of every floor but the default one.
    Eigen::Matrix<float, 3, 1, 0, 3, 1> transform = Eigen::Matrix<float, 3, 1, 0, 3, 1>::Zero();
    bool isDefault = false;
};

class CompositeMapReader {
public:
    CompositeMapReader();
    ~CompositeMapReader();
    CompositeMapReader(const CompositeMapReader&) = delete;
    CompositeMapReader& operator=(const CompositeMapReader&) = delete;

    boost::shared_ptr<CompositeMap> loadStream(system::io::IStream& stream);
    boost::shared_ptr<CompositeMap> loadStream(std::string& error, system::io::IStream& stream);
    boost::shared_ptr<CompositeMap> loadFile(const std::string& path);
    boost::shared_ptr<CompositeMap> loadFile(const std::wstring& path);
    boost::shared_ptr<CompositeMap> loadFile(std::string& error, const std::string& path);
    boost::shared_ptr<CompositeMap> loadFile(std::string& error, const std::wstring& path);

    // One map holding every floor's layers in list order, each tagged with "floor", "building"
    // and "order" (its floor's index), and "default" naming the default floor's order. Exactly
    // one floor must be the default and no two may share building and floor.
    boost::shared_ptr<CompositeMap> mergeFiles(std::string& error,
                                               std::vector<MapDescription>& floors);

private:
    boost::shared_ptr<CompositeMap> doLoadFromStream_(std::string& error,
                                                      system::io::IStream& stream);
    template <typename Path>
    boost::shared_ptr<CompositeMap> loadFileThrowing_(const Path& path);
    template <typename Path>
    boost::shared_ptr<CompositeMap> loadFileReporting_(std::string& error, const Path& path);

    std::unique_ptr<CompositeMapReaderImpl> impl_;
};

}  // namespace vexa::robot_platforms::objects
