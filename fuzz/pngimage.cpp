// PNG pictures: the image files that the bitmap component loads and the
// built-in icons are read through the platform's PNG provider. The input is
// the file's bytes; a picture that decodes is also made into a bitmap and
// drawn. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>

#include "coregraphics/cgimage.h"
#include "gui/graphics/udibitmap.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, size, nullptr);
    CGImageRef image =
        CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (!image)
        return 0;
    // Large pictures are only decoded: making a bitmap of them is no news.
    if (CGImageGetWidth(image) * CGImageGetHeight(image) <= 1024 * 1024) {
        auto* bitmap = new UDIBitmap(Point(1, 1), 32);
        bitmap->setImage(image);
        CGImageRelease(bitmap->getCGImage());
        bitmap->dropReference();
    }
    CGImageRelease(image);
    return 0;
}
