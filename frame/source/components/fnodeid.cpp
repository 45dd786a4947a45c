/*
 * Keeps a node's path as tagged name records in a memory stream and turns them back into text.
 * Reading moves the stream's own position, so getPath rewinds first. The first tag settles the
 * byte order before any name is read.
 */
#include "components/fnodeid.h"

#include <cstring>

#include "containers/cmstring.h"

namespace Kestrovan {

MetaClass FNodeID::metaClass("FNodeID", &FNodeID::create, nullptr, &FMemoryStream::metaClass);

FObject* FNodeID::create() {
    return new FNodeID;
}

FNodeID::FNodeID() {
    setByteOrder(kBigEndian);
}

FNodeID::FNodeID(FMemoryStream& other) {
    setByteOrder(other.getByteOrder());
    // The copy runs from the start of the source, whose position is saved here and put back
    // afterwards.
    int64 position = other.tell();
    other.rewind();
    copyFrom(&other, static_cast<int32>(other.getSize()));
    other.seek(position, kSeekSet);
    rewind();
}

FNodeID* FNodeID::clone() const {
    return new FNodeID(const_cast<FNodeID&>(*this));
}

bool FNodeID::isEqual(FNodeID* other) {
    if (!other || other->getSize() != getSize())
        return false;
    return getSize() == 0 ||
           std::memcmp(getData(), other->getData(), static_cast<size_t>(getSize())) == 0;
}

bool FNodeID::getPath(String& out, bool includeRoot) {
    rewind();
    int32 tag = 0;
    if (!readInt32(tag))
        return false;
    if (tag != kTag) {
        if (static_cast<int32>(__builtin_bswap32(static_cast<uint32>(tag))) != kTag)
            return false;
        // The first tag read as 0x544E4F43, so the data has the other order. The stream stays
        // switched for the tags that follow and for later calls.
        setByteOrder(getByteOrder() == kBigEndian ? kLittleEndian : kBigEndian);
    }
    FString name;
    name.readFromStream(this);
    String path;
    if (includeRoot)
        path = name;
    while (readInt32(tag) && tag == kTag) {
        if (!name.readFromStream(this))
            break;
        if (!path.isEmpty())
            path.appendText8("\\");
        path.appendString(name);
    }
    out = path;
    return true;
}

}  // namespace Kestrovan
