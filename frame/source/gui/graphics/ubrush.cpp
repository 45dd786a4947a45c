#include "gui/graphics/ubrush.h"

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "gui/graphics/attributesubtree.h"
#include "gui/graphics/ubitmap.h"

namespace Kestrovan {

MetaClass UBrush::metaClass("UBrush", &UBrush::create, nullptr, &CmObject::metaClass,
                            UBrush::kClassVersion);

UBrush::UBrush() : color(int32(1)) {}

UBrush::UBrush(int32 colorIndex) : color(colorIndex) {}

UBrush::UBrush(const UColor& color) : color(color) {}

UBrush::UBrush(UBitmap* pattern) : color(int32(0)) {
    setPattern(pattern);
}

UBrush::UBrush(const UBrush& other)
    : CmObject(),
      mode(other.mode),
      pattern(other.pattern),
      color(other.color),
      alpha(other.alpha),
      antialias(other.antialias) {
    setPattern(other.patternBitmap);
}

UBrush::~UBrush() {
    setPattern(nullptr);
}

UBrush& UBrush::operator=(const UBrush& other) {
    color = other.color;
    mode = other.mode;
    pattern = other.pattern;
    alpha = other.alpha;
    antialias = other.antialias;
    setPattern(other.patternBitmap);
    return *this;
}

bool UBrush::operator==(const UBrush& other) const {
    return color == other.color && mode == other.mode && pattern == other.pattern &&
           alpha == other.alpha && antialias == other.antialias;
}

void UBrush::setPattern(UBitmap* bitmap) {
    if (bitmap)
        bitmap->addReference();
    if (patternBitmap)
        patternBitmap->dropReference();
    patternBitmap = bitmap;
}

bool UBrush::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !color.load(archive) || !stream->readInt16(mode) ||
        !stream->readInt16(pattern) || !stream->readFloat(alpha))
        return false;
    // Records of version 1 end after alpha; an archive that records no
    // versions (0) holds records of the current one.
    int32 version = archive.getClassVersion(kClassName);
    if (version == 0 || version > 1) {
        int16 flag = 0;
        if (!stream->readInt16(flag))
            return false;
        antialias = flag != 0;
    }
    return archive.getError() == 0;
}

bool UBrush::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && color.save(archive) && stream->writeInt16(mode) &&
           stream->writeInt16(pattern) && stream->writeFloat(alpha) &&
           stream->writeInt16(antialias ? 1 : 0) && archive.getError() == 0;
}

bool UBrush::saveAttributes(FAttributes& attributes) {
    saveSubTree(attributes, "Color", color);
    attributes.setInt64("Mode", mode);
    attributes.setInt64("Pattern", pattern);
    attributes.setFloat("Alpha", alpha);
    attributes.setInt64("Antialias", antialias ? 1 : 0);
    return true;
}

bool UBrush::loadAttributes(FAttributes& attributes) {
    loadSubTree(attributes, "Color", color);
    attributes.getInt16("Mode", mode);
    attributes.getInt16("Pattern", pattern);
    double value;
    if (attributes.getFloat64("Alpha", value))
        alpha = float(value);
    int64 flag;
    if (attributes.getInt64("Antialias", flag))
        antialias = flag > 0;
    return true;
}

CmObject* UBrush::clone() const {
    return new UBrush(*this);
}

FObject* UBrush::create() {
    return new UBrush;
}

}  // namespace Kestrovan
