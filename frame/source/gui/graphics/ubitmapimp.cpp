#include <algorithm>
#include <string>

#include "base/classfactory.h"
#include "gui/graphics/cgcolorsupport.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "storage/fnpath.h"
#include "storage/ipath.h"

namespace Kestrovan {

// The order of these three matters to whoever asks the factory first: the
// first is IBitmap's identifier.
const FUID UBitmapImp::kClassID1{0x09DBE9EC, 0x892B4721, 0x908E53D0, 0x941493DF};
const FUID UBitmapImp::kClassID2{0x69D88FB6, 0xBF9E4275, 0xBDEDF5FC, 0x15555752};
const FUID UBitmapImp::kClassID3{0x19DDF4ED, 0x887C4906, 0x98E2504F, 0xC57AD925};

namespace {

FObject* createBitmapImp() {
    return new UBitmapImp;
}

// Three records without a class name: any of the IDs makes a fresh
// component.
MetaClass bitmapImpClass1(nullptr, createBitmapImp, &UBitmapImp::kClassID1, &CmObject::metaClass);
MetaClass bitmapImpClass2(nullptr, createBitmapImp, &UBitmapImp::kClassID2, &CmObject::metaClass);
MetaClass bitmapImpClass3(nullptr, createBitmapImp, &UBitmapImp::kClassID3, &CmObject::metaClass);

}  // namespace

UBitmapImp::~UBitmapImp() {
    hold(nullptr);
}

void UBitmapImp::hold(UDIBitmap* bitmap) {
    if (bitmap)
        bitmap->addReference();
    if (held)
        held->dropReference();
    held = bitmap;
}

int32 UBitmapImp::getInterface(const FUID& iid, void** obj) {
    if (iid == IBitmap::iid) {
        addReference();
        *obj = static_cast<IBitmap*>(static_cast<IBitmap3*>(this));
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

int32 UBitmapImp::create(int32 width, int32 height, int32 depth) {
    if (width < 1 || height < 1)
        return 2;
    auto* made = new UDIBitmap(Point(width, height), depth);
    int32 result = 1;
    if (made->getRow(0)) {
        hold(made);
        result = 0;
    }
    made->dropReference();
    return result;
}

int32 UBitmapImp::load(IPath* path, int32 depth) {
    if (!path)
        return 2;
    char16 text[IPath::kPathBufferSize] = {};
    path->getPathText(text);
    text[IPath::kPathBufferSize - 1] = 0;
    auto* native = new FNPath(String(text), FNPath::kFile);
    // Read through the graphic file handler of the file's type.
    auto* read = new UDIBitmap(native, depth);
    native->dropReference();
    const bool ok = read->getRow(0) != nullptr;
    if (ok)
        hold(read);
    read->dropReference();
    return ok ? 0 : 1;
}

int32 UBitmapImp::getBitmapInfo(UBitmapInfo* info) {
    if (!info)
        return 2;
    *info = UBitmapInfo();
    if (!held)
        return 0;
    info->width = held->getWidth();
    info->height = held->getHeight();
    info->depth = int16(held->getDepth());
    info->data = held->load();
    info->pixels = held->getRow(0);
    info->rowBytes = held->getRowBytes();
    return 0;
}

uint8* UBitmapImp::getRow(int32 y) {
    return held ? held->getRow(y) : nullptr;
}

int32 UBitmapImp::getBitmap(UBitmap** out) {
    if (!out)
        return 2;
    *out = held;
    if (!held)
        return 1;
    held->addReference();
    return 0;
}

void UBitmapImp::draw(UBitmap* bitmap, UDrawDevice* device, const URect& src, const URect& dst,
                      int32 alpha, int16 mode) {
    if (!bitmap || !device || alpha <= 0 ||
        !device->isOfClass(UPhysicalDrawDevice::kClassName, true))
        return;
    auto* physical = static_cast<UPhysicalDrawDevice*>(device);
    CGContextRef context = physical->getContext();
    if (!context || src.isEmpty() || dst.isEmpty())
        return;
    // Mode 3 keys white out of a bitmap that has no transparent colour of
    // its own, for this one drawing (the keyed image is kept with the bitmap).
    CGImageRef picture = mode == 3 && !bitmap->transparentColour ? bitmap->getWhiteKeyedImage()
                                                                 : bitmap->getCGImage();
    if (picture) {
        URect clip;
        physical->getClipRect(clip);
        clip.intersect(dst);
        if (!clip.isEmpty()) {
            CGContextSaveGState(context);
            CGContextClipToRect(context,
                                CGRectMake(clip.left, clip.top, clip.getWidth(), clip.getHeight()));
            // The whole image scaled so that the source rectangle falls on
            // the destination, flipped back so that its first row lies at
            // the top in the flipped context.
            double sx = double(dst.getWidth()) / src.getWidth();
            double sy = double(dst.getHeight()) / src.getHeight();
            CGContextTranslateCTM(context, dst.left - src.left * sx, dst.top - src.top * sy);
            CGContextScaleCTM(context, sx, sy);
            double height = double(CGImageGetHeight(picture));
            CGContextTranslateCTM(context, 0, height);
            CGContextScaleCTM(context, 1, -1);
            CGContextSetAlpha(context, std::min(alpha, 255) / 255.0);
            CGContextDrawImage(context, CGRectMake(0, 0, double(CGImageGetWidth(picture)), height),
                               picture);
            CGContextRestoreGState(context);
        }
        CGImageRelease(picture);
    }
}

}  // namespace Kestrovan
