/*
 * Implements the Map handle, which holds a bitmap's geometry and cells. It reads and writes the
 * bitmap stream form, reads the same form from a byte vector whose buffer it takes over, and
 * forwards the accessors to the implementation. Both readers bind a fresh BitmapMapImpl when the
 * handle is empty. They finish by setting position, dimension, resolution and area from the head
 * through set_bitmap_geometry.
 */
#include "features/location_provider/map.h"

#include <cstring>

#include <boost/make_shared.hpp>

#include "features/location_provider/bitmap_map.h"
#include "system/io/binary_stream_operators.h"
#include "system/io/memory_read_stream.h"

namespace vexa::features::location_provider {
namespace detail {

MapImpl::~MapImpl() {}

}  // namespace detail

namespace {

// The placement that a stored bitmap's head gives: origin, cell count per side and cell size.
void set_bitmap_geometry(detail::MapImpl& impl, float x, float y, int width, int height,
                         float resolution) {
    impl.getMapPosition() = Eigen::Vector2f(x, y);
    impl.getMapDimension() = Eigen::Vector2i(width, height);
    impl.getMapResolution() = Eigen::Vector2f(resolution, resolution);
    // The area spans the cell count times the cell size. For example, 200 by 100 cells at 0.05 m
    // from (-5, -2.5) give a rectangle of 10 by 5 m.
    impl.getMapArea() = RectangleF(x, y, static_cast<float>(width) * resolution,
                                   static_cast<float>(height) * resolution);
}

}  // namespace

Map::Map() {}

Map::Map(const boost::shared_ptr<detail::MapImpl>& impl) : ObjectHandle(impl) {}

Map::Map(const Map& other) = default;

Map& Map::operator=(const Map& other) = default;

Map::~Map() {}

bool Map::readFromStream(system::io::IStream& stream) {
    if (!getImpl()) {
        bindImpl_(boost::make_shared<detail::BitmapMapImpl>());
    }
    const boost::shared_ptr<detail::MapImpl>& impl = getImpl();
    // Any exception from the stream becomes a false result.
    try {
        float x = 0;
        float y = 0;
        int width = 0;
        int height = 0;
        float resolution = 0;
        stream >> x >> y >> width >> height >> resolution;
        // The cell count comes from the stream: the data grows only with the bytes that arrive.
        stream >> impl->getMapData();
        // Geometry is assigned only after the cells have been read. A stream that runs short
        // therefore never changes position, dimension, resolution or area.
        set_bitmap_geometry(*impl, x, y, width, height, resolution);
        return true;
    } catch (...) {
        return false;
    }
}

bool Map::readFromBytes(std::vector<std::uint8_t>& bytes, std::size_t offset) {
    float x = 0;
    float y = 0;
    int width = 0;
    int height = 0;
    float resolution = 0;
    std::uint32_t count = 0;
    // The head is five 4-byte fields (x, y, width, height, resolution) plus the count, 24 bytes in
    // all. From offset 8, the cells start at 32.
    const std::size_t cellsAt = offset + 5 * 4 + sizeof(count);
    // Rejects a head that does not fit before anything is read or bound.
    if (offset > bytes.size() || bytes.size() < cellsAt) {
        return false;
    }
    system::io::MemoryReadStream head(bytes.data() + offset, cellsAt - offset,
                                      system::io::MemoryReadStream::MemoryReadStreamFlagReference);
    head >> x >> y >> width >> height >> resolution >> count;
    // bytes.size() is at least cellsAt here, so the difference is the number of bytes after the
    // head. For 1000 bytes with cells at 32, that leaves 968, so any count up to 968 passes; extra
    // trailing bytes are allowed.
    if (bytes.size() - cellsAt < count) {
        return false;
    }
    // Binding happens only after both checks, so a rejected form leaves an empty handle empty.
    if (!getImpl()) {
        bindImpl_(boost::make_shared<detail::BitmapMapImpl>());
    }
    const boost::shared_ptr<detail::MapImpl>& impl = getImpl();
    // memmove, not memcpy: the source and destination lie in the same buffer and may overlap.
    std::memmove(bytes.data(), bytes.data() + cellsAt, count);
    bytes.resize(count);
    std::vector<std::uint8_t>& data = impl->getMapData();
    // After the swap, bytes holds the map's old cells. Swapping with a temporary frees that memory
    // and leaves bytes empty.
    data.swap(bytes);
    std::vector<std::uint8_t>().swap(bytes);
    set_bitmap_geometry(*impl, x, y, width, height, resolution);
    return true;
}

bool Map::writeToStream(system::io::IStream& stream) const {
    const boost::shared_ptr<detail::MapImpl>& impl = getImpl();
    if (!impl) {
        return false;
    }
    try {
        const Eigen::Vector2f position = impl->getMapPosition();
        const Eigen::Vector2i dimension = impl->getMapDimension();
        // Only the x resolution is written; the form assumes both components are equal.
        const float resolution = impl->getMapResolution().x();
        const std::vector<std::uint8_t>& data = impl->getMapData();
        // The cell count travels as 32 bits; a longer grid would be written with a wrong count.
        if (data.size() > UINT32_MAX) {
            return false;
        }
        stream << position.x() << position.y() << dimension.x() << dimension.y() << resolution
               << data;
        return true;
    } catch (...) {
        return false;
    }
}

// The accessors return references into the implementation and need one to be bound. Test the
// handle with operator bool first.
RectangleF& Map::getMapArea() const {
    return requireImpl_()->getMapArea();
}

Eigen::Vector2f& Map::getMapPosition() const {
    return requireImpl_()->getMapPosition();
}

Eigen::Vector2i& Map::getMapDimension() const {
    return requireImpl_()->getMapDimension();
}

Eigen::Vector2f& Map::getMapResolution() const {
    return requireImpl_()->getMapResolution();
}

std::uint64_t Map::getMapTimestamp() const {
    return requireImpl_()->getMapTimestamp();
}

std::vector<std::uint8_t>& Map::getMapData() const {
    return requireImpl_()->getMapData();
}

MapType Map::getMapType() const {
    return requireImpl_()->getMapType();
}

Map::operator bool() const {
    return static_cast<bool>(getImpl());
}

bool Map::operator==(const Map& other) const {
    return static_cast<bool>(*this) == static_cast<bool>(other);
}

// Only this handle's base part is reassigned. Other handles that shared the old implementation
// keep it.
void Map::bindImpl_(const boost::shared_ptr<detail::MapImpl>& impl) {
    static_cast<ObjectHandle&>(*this) = ObjectHandle(impl);
}

}  // namespace vexa::features::location_provider
