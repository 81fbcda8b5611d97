// One layer of a composite map: its metadata dictionary and the cached name, usage and type texts
// that mirror the metadata entries of the same keys. The layer classes add the content; a layer
// of a kind this system does not know keeps its file body as raw bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "core/metadata.h"

namespace vexa::robot_platforms::objects {

class MapLayer : private boost::noncopyable {
public:
    virtual ~MapLayer();

    core::Metadata& metadata() { return metadata_; }
    const core::Metadata& metadata() const { return metadata_; }

    const std::string& getName() const { return name_; }
    const std::string& getUsage() const { return usage_; }
    const std::string& getType() const { return type_; }

    // Each writes the metadata entry first, then the cached text.
    void setName(const std::string& name);
    void setUsage(const std::string& usage);
    void setType(const std::string& type);

    // Empties the metadata and the cached texts; derived layers empty their content first.
    virtual void clear();

private:
    core::Metadata metadata_;
    std::string name_;
    std::string usage_;
    std::string type_;
};

// A layer whose kind is not known here: its body exactly as the file stored it, so that it is
// written back unchanged.
class UnknownMapLayer : public MapLayer {
public:
    std::vector<std::uint8_t>& rawBody() { return rawBody_; }
    const std::vector<std::uint8_t>& rawBody() const { return rawBody_; }

    void clear() override;

private:
    std::vector<std::uint8_t> rawBody_;
};

}  // namespace vexa::robot_platforms::objects
