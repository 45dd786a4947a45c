// CocoaPlatformCursor: a platform cursor holding a window-system cursor: the
// system kinds by number, cursors from a framework bitmap with a hot spot or
// from two one-bit planes, and the counted hiding of the pointer.
#pragma once

#include "containers/cmobject.h"
#include "gui/core/iplatformcursor.h"

class NSCursor;

namespace Kestrovan {

class UBitmap;
class UPoint;

class CocoaPlatformCursor : public CmObject, public IPlatformCursor {
    FCLASS(CocoaPlatformCursor, CmObject)

public:
    // Takes one reference to the cursor.
    explicit CocoaPlatformCursor(NSCursor* cursor);
    // A change still pending for the cursor is dropped.
    ~CocoaPlatformCursor() override;
    CocoaPlatformCursor(const CocoaPlatformCursor&) = delete;
    CocoaPlatformCursor& operator=(const CocoaPlatformCursor&) = delete;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    CmObject* clone() const override { return nullptr; }

    // The cursor becomes the current one on the next turn of the run loop.
    void set() override;

    NSCursor* getCursor() const { return cursor; }

private:
    NSCursor* cursor;
};

// The cursor of a kind: 0 arrow, 1 cross, 4 beam, 5 and 6 the resize arrows,
// 7 and 8 cross, 12 pointing hand, 13 open hand; every other the arrow. A
// new object with one reference for the caller; null when none could be had.
IPlatformCursor* createSystemCursor(int32 kind);
// A cursor of the bitmap's picture, opaque, with the hot spot; null for a
// bitmap without picture.
IPlatformCursor* createCursorFromBitmap(UBitmap* bitmap, const UPoint& hotSpot);
// A cursor of size.h x size.v pixels from two planes of one bit a pixel
// (most significant bit first, rows not padded, as ceil(width / 8) bytes a
// row): mask 1 transparent, else data 1 white, 0 black. Pixels beyond the
// width are not written and no byte beyond the planes' size is read.
IPlatformCursor* createCursorFromMasks(const UPoint& size, const uint8* maskPlane,
                                       const uint8* dataPlane, const UPoint& hotSpot);
// Hides (false) or shows (true) the pointer; hides are counted.
void setCursorVisible(bool visible);

}  // namespace Kestrovan
