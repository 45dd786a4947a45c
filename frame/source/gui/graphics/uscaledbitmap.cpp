/*
 * Keeps a counted source bitmap and one counted copy in the size last asked for; the constructor
 * and setSource both make that copy through getScaled.
 */
#include "gui/graphics/uscaledbitmap.h"

#include <cstdlib>

#include "gui/graphics/udibitmap.h"

namespace Kestrovan {

UScaledBitmap::UScaledBitmap(UBitmap* bitmap, const UPoint& size) : source(bitmap) {
    if (source)
        source->addReference();
    getScaled(size);
}

UScaledBitmap::~UScaledBitmap() {
    if (scaled)
        scaled->dropReference();
    if (source)
        source->dropReference();
}

UBitmap* UScaledBitmap::getScaled(const UPoint& size) {
    targetSize = size;
    // Heights are compared by magnitude: a bitmap reporting -20 fits a request for 20.
    if (scaled && (scaled->getWidth() != size.h || std::abs(scaled->getHeight()) != size.v)) {
        scaled->dropReference();
        scaled = nullptr;
    }
    if (scaled || !source)
        return scaled;
    if (source->getWidth() == size.h && std::abs(source->getHeight()) == size.v) {
        // The source now stands in both fields, and each field drops its own reference.
        source->addReference();
        scaled = source;
        return scaled;
    }
    auto* copy = new UDIBitmap(Point(size.h, size.v), 24);
    copy->drawFrom(source, source->getRect(), copy->getRect(), 0);
    scaled = copy;
    return scaled;
}

void UScaledBitmap::setSource(UBitmap* bitmap) {
    if (scaled)
        scaled->dropReference();
    scaled = nullptr;
    // Counted before the old source is dropped, so setting the same bitmap again cannot free it.
    if (bitmap)
        bitmap->addReference();
    if (source)
        source->dropReference();
    source = bitmap;
    getScaled(targetSize);
}

}  // namespace Kestrovan
