/*
 * Implements the rectangle-area map handle. It moves the areas held by RectangleAreaMapImpl to and
 * from a binary stream and forwards list access to that implementation through requireImpl_.
 * Reading fills the implementation that implForStreamRead_ supplies, appending each area as soon
 * as it is complete. Both directions catch any exception and report false.
 */
#include "features/location_provider/rectangle_area_map.h"

#include <boost/make_shared.hpp>

#include "system/io/binary_stream_operators.h"

namespace vexa::features::location_provider {

using artifact_provider::RectangleArea;

namespace detail {

void RectangleAreaMapImpl::clear() {
    areas_.clear();
    clearData_();
}

}  // namespace detail

RectangleAreaMap::RectangleAreaMap() {
    nameHandleClass_(this);
}

RectangleAreaMap::RectangleAreaMap(const boost::shared_ptr<detail::RectangleAreaMapImpl>& impl)
    : Map(impl) {
    nameHandleClass_(this);
}

RectangleAreaMap RectangleAreaMap::createMap(std::uint64_t timestamp) {
    return RectangleAreaMap(boost::make_shared<detail::RectangleAreaMapImpl>(timestamp));
}

bool RectangleAreaMap::readFromStream(system::io::IStream& stream) {
    const boost::shared_ptr<detail::RectangleAreaMapImpl> impl =
        implForStreamRead_<detail::RectangleAreaMapImpl>();
    if (!impl) {
        return false;
    }
    try {
        std::uint64_t timestamp = 0;
        std::uint32_t version = 0;
        std::uint32_t count = 0;
        // The id is read straight into the implementation, and the version is read and dropped.
        stream >> timestamp >> impl->id() >> version >> count;
        impl->setMapTimestamp(timestamp);
        // Areas and entries are appended as they arrive: a count the stream cannot hold ends in
        // a short read, not in a huge allocation.
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t id = 0;
            // The wire order is start x, start y, end x, end y, then the half width.
            float values[5] = {};
            std::int32_t usage = 0;
            std::uint32_t entries = 0;
            stream >> id >> values[0] >> values[1] >> values[2] >> values[3] >> values[4] >>
                usage >> entries;
            RectangleArea area(static_cast<artifact_provider::ArtifactUsage>(usage),
                               artifact_provider::OrientedRectangleF(
                                   Eigen::Vector2f(values[0], values[1]),
                                   Eigen::Vector2f(values[2], values[3]), values[4]),
                               id);
            for (std::uint32_t e = 0; e < entries; ++e) {
                std::string key;
                std::string value;
                stream >> key >> value;
                // Entries are set one at a time, in stream order.
                area.metadata.set(key, value);
            }
            // Appended to the stored vector directly, so a failure part-way leaves the areas read
            // before it in the map.
            impl->areas().push_back(area);
        }
        return true;
    } catch (...) {
        // The timestamp and id already set also remain after a failed read.
        return false;
    }
}

bool RectangleAreaMap::writeToStream(system::io::IStream& stream) const {
    const boost::shared_ptr<detail::RectangleAreaMapImpl> impl =
        boost::dynamic_pointer_cast<detail::RectangleAreaMapImpl>(getImpl());
    if (!impl) {
        return false;
    }
    const std::vector<RectangleArea>& areas = impl->areas();
    // Checked before writing, so an area count too large for the 32-bit field leaves the stream
    // untouched.
    if (areas.size() > UINT32_MAX) {
        return false;
    }
    try {
        stream << impl->getMapTimestamp() << impl->id() << Version
               << static_cast<std::uint32_t>(areas.size());
        for (const RectangleArea& area : areas) {
            const core::Metadata::Dictionary& entries = area.metadata.dict();
            stream << area.id << area.rect.start().x() << area.rect.start().y()
                   << area.rect.end().x() << area.rect.end().y() << area.rect.halfWidth()
                   << static_cast<std::uint32_t>(area.usage)
                   << static_cast<std::uint32_t>(entries.size());
            for (const auto& entry : entries) {
                // Each key and value goes through the string stream operator, which matches the
                // reader's >> into strings.
                stream << entry.first << entry.second;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

void RectangleAreaMap::clear() {
    requireImpl_<ImplType>()->clear();
}

std::size_t RectangleAreaMap::size() const {
    return requireImpl_<ImplType>()->areas().size();
}

void RectangleAreaMap::resize(std::size_t count) {
    // Works on the stored vector directly, so growing it appends default-constructed areas.
    requireImpl_<ImplType>()->areas().resize(count);
}

void RectangleAreaMap::addRectangleAreas(const std::vector<RectangleArea>& areas) {
    std::vector<RectangleArea>& stored = requireImpl_<ImplType>()->areas();
    // Appends copies after the existing areas; duplicates are not merged.
    stored.insert(stored.end(), areas.begin(), areas.end());
}

void RectangleAreaMap::getRectangleAreas(std::vector<RectangleArea>& out) const {
    // Copies the whole vector, so later edits to out do not reach the map.
    out = requireImpl_<ImplType>()->areas();
}

RectangleArea& RectangleAreaMap::operator[](std::size_t index) {
    return requireImpl_<ImplType>()->areas()[index];
}

const RectangleArea& RectangleAreaMap::operator[](std::size_t index) const {
    return requireImpl_<ImplType>()->areas()[index];
}

std::string RectangleAreaMap::Id() const {
    // The const form returns a copy of the id.
    return requireImpl_<ImplType>()->id();
}

// Returns a reference into the implementation, so assigning through it changes the map's id; the
// JSON reader sets the id this way.
std::string& RectangleAreaMap::Id() {
    return requireImpl_<ImplType>()->id();
}

}  // namespace vexa::features::location_provider
