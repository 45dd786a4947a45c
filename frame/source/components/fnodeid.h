// FNodeID: a node named by the names along its path, from the root down,
// each record an int32 tag "CONT" and the name in the stream string form.
#pragma once

#include "base/fstring.h"
#include "containers/fmemorystream.h"

namespace Kestrovan {

class FNodeID : public FMemoryStream {
    CMCLASS(FNodeID, FMemoryStream)

public:
    // The tag before each name: the characters C, O, N and T.
    static constexpr int32 kTag = 0x434F4E54;

    // Empty, big-endian.
    FNodeID();
    // The other's byte order and data.
    explicit FNodeID(FMemoryStream& other);

    FNodeID* clone() const override;

    // Equal data sizes and bytes.
    bool isEqual(FNodeID* other);
    // Any object, as every object compares (an ID given as one included).
    using FMemoryStream::isEqual;
    // The names below the root (the root's too with includeRoot), separated
    // by backslashes. Data that does not start with the tag in either byte
    // order gives false and leaves out unchanged.
    bool getPath(String& out, bool includeRoot);

    static FObject* create();
};

}  // namespace Kestrovan
