// The unit in which a map, or a request for one, travels to and from the controller: a map type
// and kind with either a map or an area. The binary form here carries map uploads and downloads
// over the REST interface; the JSON form (map_package_json.h) carries the other map requests.
#pragma once

#include <cstdint>
#include <vector>

#include "features/location_provider/map.h"
#include "system/io/iserializable.h"

namespace vexa::robot_platforms::detail::objects {

class MapPackage : public virtual system::io::ISerializable {
public:
    typedef features::location_provider::Map Map;
    typedef features::location_provider::MapType MapType;
    typedef features::location_provider::MapKind MapKind;
    typedef features::location_provider::RectangleF RectangleF;

    // The target of readFromStream; its fields mean nothing until a read succeeds.
    MapPackage();
    // A query for the maps within an area.
    MapPackage(const MapType& type, const RectangleF& area, const MapKind& kind);
    // A query for the known area of a map.
    MapPackage(const MapType& type, const MapKind& kind);
    // An upload; the package shares the caller's map. `partially` says the map is a part of the
    // layer rather than all of it.
    MapPackage(const Map& map, const MapType& type, const MapKind& kind, bool partially);

    // Layout, little-endian: hasMap (1 byte), partially (1), type (int32), kind (int32), then the
    // map body in the stream form of `type`. The area does not travel. Returns true when the whole
    // package with a valid type and kind and a readable body was read; never throws. The body is
    // read by `type` whatever hasMap says; a type outside 0 to 3 or a kind outside the layers the
    // controller serves (0, 10, 20, 50, 70, 71, 80) fails the read.
    bool readFromStream(system::io::IStream& stream) override;
    // As readFromStream from `bytes`; a bitmap's cells are taken over where they lie (see
    // Map::readFromBytes), leaving `bytes` empty, so that a large map costs its size once.
    bool readFromBytes(std::vector<std::uint8_t>& bytes);
    // The ten header bytes always, then the body of `type` from a map of that type. False when
    // there is no such map to write (a query package), for any other type and when the map's own
    // writer fails. A stream that refuses the header throws: that is an I/O error, not a package
    // without a map.
    bool writeToStream(system::io::IStream& stream) const override;

    Map map;
    MapType type;
    MapKind kind;
    RectangleF area;
    bool hasMap;
    bool partially;

private:
    // hasMap, partially, type and kind; false for a type or kind outside those allowed.
    bool readHead_(system::io::IStream& stream);
    // The map body in the form of `type`, into a fresh map.
    bool readBody_(system::io::IStream& stream);
};

}  // namespace vexa::robot_platforms::detail::objects
