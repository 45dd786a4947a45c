#include "gui/graphics/ubitmapresource.h"

#include <cstdio>

#include "corefoundation/cfbundle.h"
#include "corefoundation/cfstring.h"
#include "corefoundation/cfurl.h"
#include "gui/graphics/udibitmap.h"
#include "storage/fnpath.h"

namespace Kestrovan {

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
    for (const char* extension : extensions) {
        CFStringRef type =
            CFStringCreateWithCString(kCFAllocatorDefault, extension, kCFStringEncodingASCII);
        url = CFBundleCopyResourceURL(bundle, name, type, nullptr);
        if (type)
            CFRelease(type);
        if (url)
            break;
    }
    CFRelease(name);
    if (!url)
        return false;
    // The file is read through the graphic file handler of its type.
    bool loaded = false;
    auto* path = new FNPath(FPath::kFile);
    if (path->setFromCFURL(url)) {
        auto* read = new UDIBitmap(path, 32);
        if (read->getRow(0)) {
            UBitmap::size = UPoint(read->getWidth(), read->getHeight());
            URect all(0, 0, UBitmap::size.h, UBitmap::size.v);
            if (createPixels()) {
                drawFrom(read, all, all, 4);
                loaded = true;
            }
        }
        read->dropReference();
    }
    path->dropReference();
    CFRelease(url);
    return loaded;
}

void UBitmapResource::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                           int16 mode) {
    load();
    UBitmap::draw(device, sourceRect, destRect, mode);
}

}  // namespace Kestrovan
