/*
 * Holds the values of a drop shadow together with a CGColor derived from the colour and alpha. The
 * constructors, assignment and setColor rebuild that CGColor through makePlatformColour. Writing
 * the public alpha or colour directly does not, so the CGColor follows only at the next rebuild.
 */
#include "gui/graphics/ushadow.h"

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "gui/graphics/attributesubtree.h"
#include "gui/graphics/cgcolorsupport.h"

namespace Kestrovan {

MetaClass UShadow::metaClass("UShadow", &UShadow::create, nullptr, &CmObject::metaClass);

UShadow::UShadow() : colour(int32(0)) {
    makePlatformColour();
}

UShadow::UShadow(const Point& offset) : offset(offset), colour(int32(0)) {
    makePlatformColour();
}

UShadow::UShadow(const Point& offset, const UColor& colour, float blurFactor, float alpha)
    : offset(offset), colour(colour), alpha(alpha), blurFactor(blurFactor) {
    makePlatformColour();
}

// The copy makes a CGColor of its own, so each destructor releases only what its object made.
UShadow::UShadow(const UShadow& other)
    : CmObject(),
      offset(other.offset),
      colour(other.colour),
      alpha(other.alpha),
      blurFactor(other.blurFactor) {
    makePlatformColour();
}

UShadow::~UShadow() {
    CGColorRelease(platformColour);
}

UShadow& UShadow::operator=(const UShadow& other) {
    offset = other.offset;
    colour = other.colour;
    alpha = other.alpha;
    blurFactor = other.blurFactor;
    makePlatformColour();
    return *this;
}

// The CGColor is left out because it is derived; the floats must match exactly.
bool UShadow::operator==(const UShadow& other) const {
    return offset.h == other.offset.h && offset.v == other.offset.v && colour == other.colour &&
           blurFactor == other.blurFactor && alpha == other.alpha;
}

void UShadow::setColor(const UColor& newColour) {
    colour = newColour;
    makePlatformColour();
}

void UShadow::makePlatformColour() {
    // Releasing null is allowed, which the first call from a constructor relies on.
    CGColorRelease(platformColour);
    platformColour = createCGColor(colour, alpha);
}

bool UShadow::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    // The chain stops at the first failed read, and fields read before it keep their new values.
    // The order must match save.
    return stream && offset.load(archive) && colour.load(archive) && stream->readFloat(alpha) &&
           stream->readFloat(blurFactor) && archive.getError() == 0;
}

bool UShadow::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && offset.save(archive) && colour.save(archive) && stream->writeFloat(alpha) &&
           stream->writeFloat(blurFactor) && archive.getError() == 0;
}

bool UShadow::saveAttributes(FAttributes& attributes) {
    saveSubTree(attributes, "Offset", offset);
    saveSubTree(attributes, "Color", colour);
    attributes.setFloat("Alpha", alpha);
    attributes.setFloat("BlurFactor", blurFactor);
    return true;
}

bool UShadow::loadAttributes(FAttributes& attributes) {
    loadSubTree(attributes, "Offset", offset);
    loadSubTree(attributes, "Color", colour);
    // Only read after a successful getFloat64; without the entry the field keeps its present
    // value.
    double value;
    if (attributes.getFloat64("Alpha", value))
        alpha = float(value);
    if (attributes.getFloat64("BlurFactor", value))
        blurFactor = float(value);
    return true;
}

}  // namespace Kestrovan
