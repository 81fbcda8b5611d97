// The rectangle-area map: the virtual areas of the artifact provider as one map with an id. It
// has no grid; its geometry accessors report zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "features/artifact_provider/rectangle_area.h"
#include "features/location_provider/detail/gridless_map_impl.h"
#include "features/location_provider/map.h"

namespace vexa::features::location_provider {
namespace detail {

class RectangleAreaMapImpl : public GridlessMapImpl {
public:
    static const MapType type_ = MapTypeRectangleAreas;

    explicit RectangleAreaMapImpl(std::uint64_t timestamp) : GridlessMapImpl(timestamp) {}

    // Removes the areas; the timestamp and the id stay.
    void clear() override;
    MapType getMapType() override { return type_; }

    std::vector<artifact_provider::RectangleArea>& areas() { return areas_; }
    std::string& id() { return id_; }

private:
    std::vector<artifact_provider::RectangleArea> areas_;
    std::string id_;
};

}  // namespace detail

class RectangleAreaMap : public Map {
public:
    typedef detail::RectangleAreaMapImpl ImplType;

    // The version word of the stream form; readers accept any value.
    static constexpr std::uint32_t Version = 1;

    RectangleAreaMap();
    explicit RectangleAreaMap(const boost::shared_ptr<detail::RectangleAreaMapImpl>& impl);

    // A new map with that timestamp, an empty id and no areas.
    static RectangleAreaMap createMap(std::uint64_t timestamp);

    // Timestamp, id, version, then per area its id, start, end, half width, usage and metadata
    // entries. An empty handle gets a new map; a map of another type makes the read false and
    // stays untouched; otherwise the map is cleared first. Usages are stored as read, unchecked.
    bool readFromStream(system::io::IStream& stream) override;
    // False for an empty handle or another type of map; what was written stays in the stream.
    bool writeToStream(system::io::IStream& stream) const override;

    void clear();
    std::size_t size() const;
    void resize(std::size_t count);
    void addRectangleAreas(const std::vector<artifact_provider::RectangleArea>& areas);
    // Replaces the content of `out`.
    void getRectangleAreas(std::vector<artifact_provider::RectangleArea>& out) const;
    artifact_provider::RectangleArea& operator[](std::size_t index);
    const artifact_provider::RectangleArea& operator[](std::size_t index) const;
    std::string Id() const;
    std::string& Id();
};

}  // namespace vexa::features::location_provider
