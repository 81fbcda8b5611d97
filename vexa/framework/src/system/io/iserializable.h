// Everything with a binary stream form (maps, map packages) reads and writes itself through this
// interface. Both operations report failure by returning false; they never throw. Inherit it
// virtually: a typed handle reaches it through more than one base.
#pragma once

#include "system/io/istream.h"

namespace vexa::system::io {

class ISerializable {
public:
    virtual ~ISerializable() = default;

    virtual bool readFromStream(IStream& stream) = 0;
    virtual bool writeToStream(IStream& stream) const = 0;
};

}  // namespace vexa::system::io
