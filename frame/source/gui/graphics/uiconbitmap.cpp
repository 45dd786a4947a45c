/*
 * Wraps one platform icon reference in a bitmap and plots it into a CoreGraphics context. The
 * constructors get the reference from the caller, a file or an icon type, and a failed lookup
 * leaves it null. Drawing then falls back to the base bitmap. The destructor releases the
 * reference, so whatever is stored in the icon field must carry a count of its own.
 */
#include "gui/graphics/uiconbitmap.h"

#include <algorithm>

#include "gui/graphics/uphysicaldrawdevice.h"
#include "storage/fnpath.h"

namespace Kestrovan {

UIconBitmap::UIconBitmap(IconRef icon) {
    if (icon && AcquireIconRef(icon) == noErr) {
        this->icon = icon;
        size = UPoint(kIconSize, kIconSize);
    }
}

UIconBitmap::UIconBitmap(const FNPath& path) {
    takeFileIcon(path);
    if (icon)
        size = UPoint(kIconSize, kIconSize);
}

UIconBitmap::UIconBitmap(const UPoint& size, const FNPath& path) {
    takeFileIcon(path);
    this->size = size;
}

UIconBitmap::UIconBitmap(int32 kind) {
    takeKindIcon(kind);
    if (icon)
        size = UPoint(kIconSize, kIconSize);
}

UIconBitmap::UIconBitmap(const UPoint& size, int32 kind) {
    takeKindIcon(kind);
    this->size = size;
}

UIconBitmap::~UIconBitmap() {
    if (icon)
        ReleaseIconRef(icon);
}

// Keeps this bitmap's size, which may differ from 128 x 128, and acquires the icon again because
// each destructor releases one count.
CmObject* UIconBitmap::clone() const {
    auto* copy = new UIconBitmap(size, int32(-1));
    if (icon && AcquireIconRef(icon) == noErr)
        copy->icon = icon;
    return copy;
}

OSType UIconBitmap::typeOfKind(int32 kind) {
    switch (kind) {
        case kCaution:
            return kAlertCautionIcon;
        case kStop:
            return kAlertStopIcon;
        case kNote:
            return kAlertNoteIcon;
        // Icon types pass through unchanged, such as the kGenericFolderIcon that UIconDict hands
        // in; only 0, 1 and 2 are translated.
        default:
            return OSType(kind);
    }
}

void UIconBitmap::takeFileIcon(const FNPath& path) {
    char text[FNPath::kPosixBufferSize];
    FSRef ref;
    // FSPathMakeRef resolves existing items only, so a path to a missing file leaves the icon
    // null.
    if (!path.getPosixPath(text) ||
        FSPathMakeRef(reinterpret_cast<const uint8_t*>(text), &ref, nullptr) != noErr)
        return;
    IconRef found = nullptr;
    if (GetIconRefFromFileInfo(&ref, 0, nullptr, kFSCatInfoNone, nullptr,
                               kIconServicesNormalUsageFlag, &found, nullptr) == noErr)
        icon = found;
}

void UIconBitmap::takeKindIcon(int32 kind) {
    IconRef found = nullptr;
    if (GetIconRef(kOnSystemDisk, kSystemIconsCreator, typeOfKind(kind), &found) == noErr)
        icon = found;
}

void UIconBitmap::draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                       int16 mode) {
    // Tested before the icon, so a bitmap without one takes this route too.
    if (mode == 5 || mode == 8) {
        drawDisabled(this, device, sourceRect, destRect, mode == 8);
        return;
    }
    if (!icon) {
        UBitmap::draw(device, sourceRect, destRect, mode);
        return;
    }
    if (!device || !device->isOfClass(UPhysicalDrawDevice::kClassName, true))
        return;
    CGContextRef context = static_cast<UPhysicalDrawDevice*>(device)->getContext();
    if (!context)
        return;
    int32 sw = sourceRect.getWidth(), sh = sourceRect.getHeight();
    int32 dw = destRect.getWidth(), dh = destRect.getHeight();
    URect iconRect(0, 0, sw, sh);
    // The smaller ratio wins: 128 x 128 into 32 x 16 gives min(0.25, 0.125), hence 16 x 16. Icons
    // are never enlarged.
    if (dw < sw || dh < sh) {
        // Too large for the destination: scaled down to fit, keeping the
        // icon's proportions.
        double factor = std::min(double(dw) / sw, double(dh) / sh);
        iconRect = URect(0, 0, int32(sw * factor), int32(sh * factor));
    }
    iconRect.center(destRect);
    URect clip;
    device->getClipRect(clip);
    if (!clip.intersect(destRect))
        return;
    CGContextSaveGState(context);
    CGContextClipToRect(context,
                        CGRectMake(clip.left, clip.top, clip.getWidth(), clip.getHeight()));
    // The vertical axis is flipped for the plot, so the rectangle is negated to match: top 10 and
    // bottom 42 become y -42 with height 32, which lands on 10 to 42 again. The clip is set before
    // the flip because it is in unflipped coordinates.
    CGContextScaleCTM(context, 1, -1);
    CGRect plot =
        CGRectMake(iconRect.left, -iconRect.bottom, iconRect.getWidth(), iconRect.getHeight());
    PlotIconRefInContext(context, &plot, kAlignAbsoluteCenter, kTransformNone, nullptr,
                         kPlotIconRefNormalFlags, icon);
    CGContextRestoreGState(context);
}

}  // namespace Kestrovan
