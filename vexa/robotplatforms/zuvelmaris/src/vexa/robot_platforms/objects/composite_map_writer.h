// Saves a composite map as a composite map file, to any writable stream or to a path. Each
// operation comes twice: one throws (CompositeMapException for the file's own failures), the
// other returns false with the failure's text in `error`. One call at a time per instance.
#pragma once

#include <memory>
#include <string>

#include "system/io/istream.h"
#include "vexa/robot_platforms/objects/composite_map.h"

namespace vexa::robot_platforms::objects {

class CompositeMapWriterImpl;

class CompositeMapWriter {
public:
    CompositeMapWriter();
    ~CompositeMapWriter();
    CompositeMapWriter(const CompositeMapWriter&) = delete;
    CompositeMapWriter& operator=(const CompositeMapWriter&) = delete;

    void saveStream(system::io::IStream& stream, const CompositeMap& map);
    bool saveStream(std::string& error, system::io::IStream& stream, const CompositeMap& map);
    void saveFile(const std::string& path, const CompositeMap& map);
    void saveFile(const std::wstring& path, const CompositeMap& map);
    bool saveFile(std::string& error, const std::string& path, const CompositeMap& map);
    bool saveFile(std::string& error, const std::wstring& path, const CompositeMap& map);

private:
    bool doSaveToStream_(std::string& error, system::io::IStream& stream, const CompositeMap& map);
    template <typename Path>
    void saveFileThrowing_(const Path& path, const CompositeMap& map);
    template <typename Path>
    bool saveFileReporting_(std::string& error, const Path& path, const CompositeMap& map);

    std::unique_ptr<CompositeMapWriterImpl> impl_;
};

}  // namespace vexa::robot_platforms::objects
