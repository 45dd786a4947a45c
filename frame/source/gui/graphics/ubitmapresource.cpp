#include "gui/graphics/ubitmapresource.h"

#include <cstdio>
#include <cstring>

#include "corefoundation/cfbundle.h"
#include "corefoundation/cfstring.h"
#include "corefoundation/cfurl.h"
#include "gui/graphics/udibitmap.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

// Decodes a picture file by its extension; null for other kinds or a file
// that does not decode.
CGImageRef readPicture(const char* path, const char* extension) {
    const bool png = std::strcmp(extension, "png") == 0;
    const bool jpg = std::strcmp(extension, "jpg") == 0;
    if (!png && !jpg)
        return nullptr;
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path);
    if (!provider)
        return nullptr;
    CGImageRef picture =
        png ? CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault)
            : CGImageCreateWithJPEGDataProvider(provider, nullptr, false,
                                                kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return picture;
}

}  // namespace

UBitmapResource::UBitmapResource(int32 number, intptr_t resourceFile)
    : UResource(0, number, resourceFile) {}

UBitmapResource::~UBitmapResource() = default;

CmObject* UBitmapResource::clone() const {
    auto* copy = new UBitmapResource(getId(), getModule());
    copy->tried = tried;
    if (pixels) {
        copy->UBitmap::size = UBitmap::size;
        URect all(0, 0, UBitmap::size.h, UBitmap::size.v);
        if (copy->createPixels())
            copy->drawFrom(const_cast<UBitmapResource*>(this), all, all, 4);
    }
    return copy;
}

String UBitmapResource::makeBundleName(int32 number) {
    char name[24];
    std::snprintf(name, sizeof name, "bmp%05d", number);
    return String(name);
}

CGImageRef UBitmapResource::load() {
    if (pixels)
        return UBitmap::load();
    if (tried)
        return nullptr;
    tried = 1;
    // A picture resource of the resource file: this platform decodes none,
    // so the bitmap stays empty and the bundle is not asked.
    if (getHandle())
        return nullptr;
    if (!loadFromBundle())
        return nullptr;
    return UBitmap::load();
}

bool UBitmapResource::loadFromBundle() {
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (!bundle)
        return false;
    String text = makeBundleName(getId());
    CFStringRef name =
        CFStringCreateWithCString(kCFAllocatorDefault, text.chars8(), kCFStringEncodingASCII);
    if (!name)
        return false;
    static const char* const extensions[] = {"bmp", "png", "jpg", "pict"};
    CFURLRef url = nullptr;
    const char* found = nullptr;
    for (const char* extension : extensions) {
        CFStringRef type =
            CFStringCreateWithCString(kCFAllocatorDefault, extension, kCFStringEncodingASCII);
        url = CFBundleCopyResourceURL(bundle, name, type, nullptr);
        if (type)
            CFRelease(type);
        if (url) {
            found = extension;
            break;
        }
    }
    CFRelease(name);
    if (!url)
        return false;
    bool loaded = false;
    FNPath path(FPath::kFile);
    char native[FNPath::kPosixBufferSize];
    if (path.setFromCFURL(url) && path.getPosixPath(native)) {
        if (CGImageRef picture = readPicture(native, found)) {
            auto* read = new UDIBitmap(Point(1, 1), 32);
            if (read->setImage(picture) && read->getRow(0)) {
                UBitmap::size = UPoint(read->getWidth(), read->getHeight());
                URect all(0, 0, UBitmap::size.h, UBitmap::size.v);
                if (createPixels()) {
                    drawFrom(read, all, all, 4);
                    loaded = true;
                }
            }
            read->dropReference();
            CGImageRelease(picture);
        }
    }
    CFRelease(url);
    return loaded;
}

void UBitmapResource::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                           int16 mode) {
    load();
    UBitmap::draw(device, sourceRect, destRect, mode);
}

}  // namespace Kestrovan
