/*
 * Wraps native cursors as counted platform cursors and makes them from a kind number, a bitmap or
 * two bit planes. The plane route fills a 32-bit bitmap and passes it to the bitmap route, which
 * builds a picture and then a native cursor. A wrapper takes over one native reference from its
 * factory and gives it back in its destructor. Setting a cursor is deferred to the run loop, so
 * destruction has to cancel that first.
 */
#include "frame/mac/cocoaplatformcursor.h"

#include "appkit/nscursor.h"
#include "frame/mac/cocoaconversions.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

CocoaPlatformCursor::CocoaPlatformCursor(NSCursor* cursor) : cursor(cursor) {}

CocoaPlatformCursor::~CocoaPlatformCursor() {
    // The call queued by set() holds a bare pointer to the cursor, so it must go before the
    // release that may destroy it.
    NSCancelPreviousPerformRequests(cursor);
    if (cursor)
        cursor->release();
}

int32 CocoaPlatformCursor::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IPlatformCursor>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

void CocoaPlatformCursor::set() {
    // The lambda copies this pointer instead of capturing the wrapper, which it therefore does not
    // touch when it runs.
    NSCursor* target = cursor;
    NSPerformAfterDelay(
        target, [target] { target->set(); }, 0);
}

IPlatformCursor* createSystemCursor(int32 kind) {
    NSCursor* cursor = nullptr;
    guardCocoaCall([&] {
        switch (kind) {
            case 1:
            case 7:
            case 8:
                cursor = NSCursor::crosshairCursor();
                break;
            case 4:
                cursor = NSCursor::IBeamCursor();
                break;
            case 5:
                cursor = NSCursor::resizeLeftRightCursor();
                break;
            case 6:
                cursor = NSCursor::resizeUpDownCursor();
                break;
            case 12:
                cursor = NSCursor::pointingHandCursor();
                break;
            case 13:
                cursor = NSCursor::openHandCursor();
                break;
            default:  // 0 arrow, and the kinds without a shape of their own
                cursor = NSCursor::arrowCursor();
                break;
        }
        // The class methods hand out cursors the caller does not own, while the wrapper's
        // destructor releases one reference, so that one is taken here.
        if (cursor)
            cursor->retain();
    });
    return cursor ? new CocoaPlatformCursor(cursor) : nullptr;
}

IPlatformCursor* createCursorFromBitmap(UBitmap* bitmap, const UPoint& hotSpot) {
    // A bitmap without pixels makes no cursor.
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
        return nullptr;
    CGImageRef image = CGImageRetain(bitmap->load());
    if (!image)
        return nullptr;
    NSImage* picture = makeNSImage(image, 1.0f);
    NSCursor* cursor =
        picture ? new NSCursor(picture, {CGFloat(hotSpot.h), CGFloat(hotSpot.v)}) : nullptr;
    if (picture)
        picture->release();
    CGImageRelease(image);
    return cursor ? new CocoaPlatformCursor(cursor) : nullptr;
}

IPlatformCursor* createCursorFromMasks(const UPoint& size, const uint8* maskPlane,
                                       const uint8* dataPlane, const UPoint& hotSpot) {
    if (size.h <= 0 || size.v <= 0 || !maskPlane || !dataPlane)
        return nullptr;
    UDIBitmap* bitmap = new UDIBitmap(Point(size.h, size.v), 32);
    for (int32 y = 0; y < size.v; y++) {
        uint8* row = bitmap->getRow(y);
        // Both planes advance one byte per eight pixels: a width of 12 reads two bytes a row, the
        // second filling just pixels 8 to 11.
        for (int32 group = 0; group < size.h; group += 8) {
            const uint8 mask = *maskPlane++;
            const uint8 data = *dataPlane++;
            // Only the pixels of the row: a last group may be partly outside.
            for (int32 bit = 0; bit < 8 && group + bit < size.h; bit++) {
                uint8* pixel = row + (group + bit) * 4;
                const bool masked = mask & (0x80 >> bit);
                const bool white = data & (0x80 >> bit);
                pixel[0] = masked ? 0 : 255;  // alpha
                // Data counts only under a clear mask bit; a masked pixel becomes 0, 0, 0, 0
                // whatever its data bit says.
                pixel[1] = pixel[2] = pixel[3] = (!masked && white) ? 255 : 0;
            }
        }
    }
    IPlatformCursor* cursor = createCursorFromBitmap(bitmap, hotSpot);
    bitmap->dropReference();
    return cursor;
}

void setCursorVisible(bool visible) {
    if (visible)
        NSCursor::unhide();
    else
        NSCursor::hide();
}

}  // namespace Kestrovan
