/*
 * Copies a pen and moves it to and from a binary archive. Loading and saving walk the same fields
 * in the same order, so a field added to one must go in at the same place in the other.
 */
#include "gui/graphics/upen.h"

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"

namespace Kestrovan {

MetaClass UPen::metaClass("UPen", &UPen::create, nullptr, &CmObject::metaClass);

UPen::UPen(const UPen& other) : CmObject() {
    *this = other;
}

UPen& UPen::operator=(const UPen& other) {
    style = other.style;
    dotted = other.dotted;
    width = other.width;
    color = other.color;
    alpha = other.alpha;
    antialias = other.antialias;
    return *this;
}

bool UPen::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    int16 flag = 0;
    // The reads run from left to right and stop at the first failure, so a false return can leave
    // the pen partly overwritten.
    if (!stream || !color.load(archive) || !stream->readInt16(style) ||
        !stream->readInt16(dotted) || !stream->readInt32(width) || !stream->readFloat(alpha) ||
        !stream->readInt16(flag))
        return false;
    antialias = flag != 0;
    return archive.getError() == 0;
}

bool UPen::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && color.save(archive) && stream->writeInt16(style) &&
           stream->writeInt16(dotted) && stream->writeInt32(width) && stream->writeFloat(alpha) &&
           stream->writeInt16(antialias ? 1 : 0) && archive.getError() == 0;
}

}  // namespace Kestrovan
