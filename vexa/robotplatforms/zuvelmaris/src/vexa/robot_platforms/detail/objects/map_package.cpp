/*
 * Reads and writes MapPackage in its binary form. readHead_ reads the ten-byte header and checks
 * the type and kind, and readBody_ picks the map's stream form from the type; writeToStream writes
 * both in one pass. readFromBytes shares the head reader but hands a bitmap body to
 * Map::readFromBytes at the offset where the header ended. Both readers turn any std::exception
 * into false.
 */
#include "vexa/robot_platforms/detail/objects/map_package.h"

#include <cstdint>
#include <exception>

#include "features/location_provider/image_features_map.h"
#include "features/location_provider/map_caster.h"
#include "features/location_provider/points_map.h"
#include "features/location_provider/rectangle_area_map.h"
#include "system/io/binary_stream_operators.h"
#include "system/io/memory_read_stream.h"

namespace vexa::robot_platforms::detail::objects {
namespace {

namespace lp = features::location_provider;

// Accepts every value from the bitmap type through the rectangle-area type, both ends included.
bool is_map_type(std::int32_t value) {
    return value >= lp::MapTypeBitmap8Bit && value <= lp::MapTypeRectangleAreas;
}

// The layers the controller serves in this form. The filtered explorer map (60) is made on the
// client and never travels; peers refuse it, and so does this reader.
bool is_served_map_kind(std::int32_t value) {
    switch (value) {
        case 0:
        case 10:
        case 20:
        case 50:
        case 70:
        case 71:
        case 80:
            return true;
        default:
            return false;
    }
}

template <class TypedMap>
bool write_typed_map(const lp::Map& map, system::io::IStream& stream) {
    // Views the generic map as TypedMap through map_caster and lets the typed map write its own
    // body.
    return lp::detail::map_caster<TypedMap>::cast(map).writeToStream(stream);
}

template <class TypedMap>
bool read_typed_map(lp::Map& map, system::io::IStream& stream) {
    // map is replaced by the new typed map before the read, so after a failed read it no longer
    // holds what it held before.
    TypedMap typed = TypedMap::createMap(0);
    map = typed;
    return typed.readFromStream(stream);
}

}  // namespace

MapPackage::MapPackage()
    : type(lp::MapTypeBitmap8Bit), kind(lp::MapKindExplorerMap), hasMap(false), partially(false) {}

MapPackage::MapPackage(const MapType& type, const RectangleF& area, const MapKind& kind)
    : type(type), kind(kind), area(area), hasMap(false), partially(false) {}

MapPackage::MapPackage(const MapType& type, const MapKind& kind)
    : type(type), kind(kind), hasMap(false), partially(false) {}

MapPackage::MapPackage(const Map& map, const MapType& type, const MapKind& kind, bool partially)
    : map(map), type(type), kind(kind), hasMap(true), partially(partially) {}

bool MapPackage::readFromStream(system::io::IStream& stream) {
    // The && leaves the body unread when the header fails. Fields the header already set stay set
    // either way.
    try {
        return readHead_(stream) && readBody_(stream);
    } catch (const std::exception&) {
    }
    return false;
}

bool MapPackage::readFromBytes(std::vector<std::uint8_t>& bytes) {
    try {
        system::io::MemoryReadStream stream(
            bytes, system::io::MemoryReadStream::MemoryReadStreamFlagReference);
        if (!readHead_(stream)) {
            return false;
        }
        if (type != lp::MapTypeBitmap8Bit) {
            return readBody_(stream);
        }
        map = Map();  // as in readFromStream
        // The offset is where the header read stopped, ten bytes in the documented layout, so the
        // bitmap's cells are read from right after the header.
        return map.readFromBytes(bytes, static_cast<std::size_t>(stream.tell()));
    } catch (const std::exception&) {
    }
    return false;
}

bool MapPackage::readHead_(system::io::IStream& stream) {
    std::int32_t rawType = 0;
    std::int32_t rawKind = 0;
    // hasMap and partially are overwritten before the type is checked, so a refused package still
    // has them changed.
    stream >> hasMap >> partially >> rawType;
    if (!is_map_type(rawType)) {
        return false;
    }
    type = static_cast<MapType>(rawType);
    // The kind is read only after the type is known to be good.
    stream >> rawKind;
    if (!is_served_map_kind(rawKind)) {
        return false;
    }
    kind = static_cast<MapKind>(rawKind);
    return true;
}

bool MapPackage::readBody_(system::io::IStream& stream) {
    switch (type) {
        case lp::MapTypeBitmap8Bit:
            // A fresh handle: the map held so far may be shared with the caller that built the
            // package, and must not be overwritten by what arrives.
            map = Map();
            return map.readFromStream(stream);
        case lp::MapTypePoints:
            return read_typed_map<lp::PointsMap>(map, stream);
        case lp::MapTypeImageFeatures:
            return read_typed_map<lp::ImageFeaturesMap>(map, stream);
        case lp::MapTypeRectangleAreas:
            return read_typed_map<lp::RectangleAreaMap>(map, stream);
    }
    // Reached only for a type that no case names, which readHead_ never lets through.
    return false;
}

bool MapPackage::writeToStream(system::io::IStream& stream) const {
    // The header goes out before the type is checked, so an unknown type returns false with the
    // header already written. The body is written from map whatever hasMap says.
    stream << hasMap << partially << static_cast<std::int32_t>(type)
           << static_cast<std::int32_t>(kind);
    switch (type) {
        case lp::MapTypeBitmap8Bit:
            return map.writeToStream(stream);
        case lp::MapTypePoints:
            return write_typed_map<lp::PointsMap>(map, stream);
        case lp::MapTypeImageFeatures:
            return write_typed_map<lp::ImageFeaturesMap>(map, stream);
        case lp::MapTypeRectangleAreas:
            return write_typed_map<lp::RectangleAreaMap>(map, stream);
    }
    return false;
}

}  // namespace vexa::robot_platforms::detail::objects
