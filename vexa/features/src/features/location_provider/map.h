// The robot's maps as value handles over shared implementations: the representation and kind
// enumerations, the implementation base every map type realises, and the Map handle with its
// geometry accessors and the bitmap stream form. Typed handles live beside it (bitmap_map.h, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <Eigen/Core>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "core/rectangle.h"
#include "system/io/iserializable.h"
#include "system/object_handle.h"

namespace vexa::features::location_provider {

// The representation of a map.
enum MapType : std::int32_t {
    MapTypeBitmap8Bit = 0,
    MapTypePoints = 1,
    MapTypeImageFeatures = 2,
    MapTypeRectangleAreas = 3,
};

// Which of the robot's maps an operation addresses. The controller defines the kinds and the kit
// passes them through as plain numbers; these are the ones the kit itself names.
enum MapKind : std::int32_t {
    MapKindExplorerMap = 0,
    MapKindSweepMap = 10,
    MapKindUwbMap = 20,
    MapKindDbowMap = 50,
    // Never sent to a controller: fetched as kind 0 and cleaned by the map noise filter.
    MapKindFilteredExplorerMap = 60,
    MapKindMarkerMap = 70,
    MapKindRectangleAreaMap = 80,
};

// An axis-aligned area in metres: x, y, width, height.
typedef core::detail::_Rectangle<Eigen::Vector2f> RectangleF;

namespace detail {

// The references point into the implementation: writing through them changes the map for every
// handle that shares it.
class MapImpl : public boost::enable_shared_from_this<MapImpl>, private boost::noncopyable {
public:
    virtual ~MapImpl();

    virtual RectangleF& getMapArea() = 0;
    // Origin (x, y) of cell (0, 0), metres.
    virtual Eigen::Vector2f& getMapPosition() = 0;
    // Width and height in cells.
    virtual Eigen::Vector2i& getMapDimension() = 0;
    // Metres per cell; both components hold the same value.
    virtual Eigen::Vector2f& getMapResolution() = 0;
    virtual std::uint64_t getMapTimestamp() = 0;
    // The cells row after row: cell (row, column) is byte row * width + column.
    virtual std::vector<std::uint8_t>& getMapData() = 0;
    virtual void clear() = 0;
    virtual MapType getMapType() = 0;
};

}  // namespace detail

// A map of any representation. Copies share one implementation; a default Map holds none. The
// accessors need a handle that holds an implementation. readFromStream and writeToStream carry
// the bitmap form (position, dimension, resolution, cells; no timestamp); the typed handles
// other than BitmapMap override them with their own forms.
class Map : public system::ObjectHandle<Map, detail::MapImpl>,
            public virtual system::io::ISerializable {
public:
    typedef detail::MapImpl ImplType;

    Map();
    explicit Map(const boost::shared_ptr<detail::MapImpl>& impl);
    Map(const Map& other);
    Map& operator=(const Map& other);
    ~Map() override;

    // An empty handle receives a new bitmap implementation; the timestamp is not part of the
    // form and stays. False, leaving what was already stored, when the stream runs short.
    bool readFromStream(system::io::IStream& stream) override;
    // As readFromStream from the form that starts at `offset` of `bytes`, but the cells are not
    // copied: they move to the front of `bytes`, which becomes the grid and is left empty, so a
    // large map costs its size once. False, leaving `bytes` and the map as they were, when the
    // form runs past the end of `bytes`.
    bool readFromBytes(std::vector<std::uint8_t>& bytes, std::size_t offset);
    // False for an empty handle or a failed write; what was written stays in the stream.
    bool writeToStream(system::io::IStream& stream) const override;

    RectangleF& getMapArea() const;
    Eigen::Vector2f& getMapPosition() const;
    Eigen::Vector2i& getMapDimension() const;
    Eigen::Vector2f& getMapResolution() const;
    std::uint64_t getMapTimestamp() const;
    std::vector<std::uint8_t>& getMapData() const;
    MapType getMapType() const;

    // True when the handle holds a map.
    explicit operator bool() const;
    // Handles compare by presence only: equal when both hold a map or both hold none. Contents
    // are never compared: a map read back from the controller passes the check against the
    // uploaded one whatever its cells.
    bool operator==(const Map& other) const;
    bool operator!=(const Map& other) const { return !(*this == other); }

protected:
    // Stream readers put a new implementation behind an empty handle.
    void bindImpl_(const boost::shared_ptr<detail::MapImpl>& impl);

    // The implementation a typed stream reader fills: a new one (timestamp 0) behind an empty
    // handle, else the bound one cleared; null, leaving it untouched, when it is of another type.
    template <class TypedImpl>
    boost::shared_ptr<TypedImpl> implForStreamRead_() {
        if (!getImpl()) {
            bindImpl_(boost::make_shared<TypedImpl>(0));
        }
        const boost::shared_ptr<TypedImpl> impl = boost::dynamic_pointer_cast<TypedImpl>(getImpl());
        if (impl) {
            impl->clear();
        }
        return impl;
    }
};

}  // namespace vexa::features::location_provider
