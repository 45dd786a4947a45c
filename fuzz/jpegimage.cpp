// JPEG pictures: the bitmap resources of the bundle are read through the
// platform's JPEG provider. The input is the file's bytes; a picture that
// decodes is also made into a bitmap. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>

#include "coregraphics/cgimage.h"
#include "gui/graphics/udibitmap.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, size, nullptr);
    CGImageRef image =
        CGImageCreateWithJPEGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (!image)
        return 0;
    // Large pictures are only decoded: making a bitmap of them is no news.
    if (CGImageGetWidth(image) * CGImageGetHeight(image) <= 1024 * 1024) {
        auto* bitmap = new UDIBitmap(Point(1, 1), 32);
        bitmap->setImage(image);
        bitmap->dropReference();
    }
    CGImageRelease(image);
    return 0;
}
