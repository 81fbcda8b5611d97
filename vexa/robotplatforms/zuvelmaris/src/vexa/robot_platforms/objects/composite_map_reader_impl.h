// Reads a composite map file: checks the header, reads the file metadata, then builds each
// section's layer with the factory registered for its type text. Sections of an unknown kind or
// compression become unknown layers holding their stored bytes. A list is never sized beyond what
// the bytes that remain can hold, and the run-length bodies of one file together decode to at most
// kMaxDecodedFileBodies. Each byte is copied once: bodies in a memory stream are read where they
// lie, and code is decoded straight into the vector that keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/composite_map_rw_impl_base.h"

namespace vexa::robot_platforms::objects {

// Reads the fields of a section body in order, each bounded by the body's end.
class MapBodyReader {
public:
    MapBodyReader(const std::uint8_t* data, std::size_t size)
        : position_(data), end_(data + size) {}

    std::size_t remaining() const { return static_cast<std::size_t>(end_ - position_); }

    template <typename Record, typename FieldList, std::size_t N>
    void record(const FieldList& fields, Record& record, const char* const (&messages)[N]) {
        position_ =
            CompositeMapRwImplBase::readPackedFromMem(fields, record, position_, end_, messages);
    }
    std::string string();
    void metadata(core::Metadata& metadata);
    // The next `length` bytes, or the message when fewer remain.
    const std::uint8_t* take(std::size_t length, const char* message);
    // How many of `count` entries of at least `minEntryBytes` each the remaining bytes can hold:
    // what a list may be reserved for. A count beyond it is read entry by entry until the field
    // in which the bytes run out.
    std::size_t holdable(std::uint64_t count, std::size_t minEntryBytes) const;

private:
    const std::uint8_t* position_;
    const std::uint8_t* end_;
};

// A section's stored bytes: where they lie in a stream over memory, or read into the reader's
// buffer from any other stream.
class MapSectionBody {
public:
    MapSectionBody(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* readInto)
        : data_(data), size_(size), readInto_(readInto) {}

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Hands the bytes over to `bytes`: the buffer they were read into, or a copy of them.
    void moveTo(std::vector<std::uint8_t>& bytes);

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::vector<std::uint8_t>* readInto_;
};

class CompositeMapReaderImpl : public CompositeMapRwImplBase {
public:
    class MapLayerFactoryBase {
    public:
        explicit MapLayerFactoryBase(CompositeMapReaderImpl* reader) : reader_(reader) {}
        virtual ~MapLayerFactoryBase();

        // The factory may take the bytes of `body` over.
        virtual boost::shared_ptr<MapLayer> createMapLayerByMem(core::Metadata& metadata,
                                                                MapSectionBody& body,
                                                                CompressType compress) = 0;

    protected:
        static void refreshMapLayerProperties_(MapLayer& layer);
        // The fields of the body itself, or of its decompressed form in the reader's
        // decompression buffer.
        MapBodyReader procBodyInFileMaybeDecompress_(const MapSectionBody& body,
                                                     CompressType compress);
        // The body's bytes, decompressed when they are code, as the layer's own `bytes`: a stored
        // body is handed over, code is decoded straight into them.
        void takeBodyMaybeDecompress_(MapSectionBody& body, CompressType compress,
                                      std::vector<std::uint8_t>& bytes);
        // Replaces `bytes` with what the code in `body` decodes to, within what the file's
        // run-length bodies may still decode to.
        void decompress_(const MapSectionBody& body, CompressType compress,
                         std::vector<std::uint8_t>& bytes);

        // A new layer that has taken over the section's metadata, its cached texts refreshed.
        template <typename Layer>
        static boost::shared_ptr<Layer> adoptSectionMetadata_(core::Metadata& metadata);
        // "count" from the layer's metadata, which then loses it; absent, the message.
        static std::uint64_t takeEntryCount_(MapLayer& layer, const char* missingMessage);

        CompositeMapReaderImpl* reader_;
    };

    class UnknownMapLayerFactory;
    class GridMapLayerFactory;
    class LineMapLayerFactory;
    class PoseMapLayerFactory;
    class PointsMapLayerFactory;
    class ImageFeaturesMapLayerFactory;
    class RectangleAreaLayerFactory;
    class PolygonAreaLayerFactory;

    CompositeMapReaderImpl();
    ~CompositeMapReaderImpl();
    CompositeMapReaderImpl(const CompositeMapReaderImpl&) = delete;
    CompositeMapReaderImpl& operator=(const CompositeMapReaderImpl&) = delete;

    boost::shared_ptr<CompositeMap> loadFromStream(system::io::IStream& stream);

    static void deserializeMetadataFromStream(core::Metadata& metadata,
                                              system::io::IStream& stream);
    static const std::uint8_t* deserializeMetadataFromMem(core::Metadata& metadata,
                                                          const std::uint8_t* position,
                                                          const std::uint8_t* end);
    // False for an absent key; a text that is not a number throws boost::bad_lexical_cast.
    template <typename T>
    static bool tryGetValInMetadata(T& value, const core::Metadata& metadata,
                                    const std::string& key);

private:
    void doLoadFileHeader_(XimbFileHeader& header, CompositeMap& map, system::io::IStream& stream);
    boost::shared_ptr<MapLayer> doLoadOneMapSection_(system::io::IStream& stream);
    MapLayerFactoryBase& prepareMapLayerFactory_(CompressType& compress,
                                                 const core::Metadata& metadata);

    struct Factories;
    std::unique_ptr<Factories> factories_;
    std::unordered_map<std::string, MapLayerFactoryBase*> registry_;

    std::vector<std::uint8_t> bodyBuffer_;
    std::vector<std::uint8_t> decompressBuffer_;
    // What the run-length bodies still to come in the file being read may decode to.
    std::uint32_t decodedBudget_ = 0;
};

}  // namespace vexa::robot_platforms::objects
