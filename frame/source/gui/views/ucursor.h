// UCursor: a named mouse cursor around a cursor of the platform. Cursors are
// found by name: first among those registered (by skins and GUI
// descriptions), then among the built-in cursors of the platform, made on
// first use and kept under their names. A cursor can also be made from a
// bitmap and a hot spot, or read from a Windows cursor file ("cur").
//
// UCursorView: a view that switches the mouse cursor to its own when the
// mouse enters it.
#pragma once

#include "containers/cmobject.h"
#include "containers/ffiletype.h"
#include "gui/core/iplatformcursor.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class FStream;
class UBitmap;
class UPoint;

// The platform's cursor services, filled by the platform layer when it
// starts (its createSystemCursor, createCursorFromBitmap,
// createCursorFromMasks and setCursorVisible). A service left null makes no
// cursor or does nothing. Each cursor made carries one reference for the
// caller.
struct UCursorPlatform {
    IPlatformCursor* (*createSystemCursor)(int32 kind) = nullptr;
    IPlatformCursor* (*createCursorFromBitmap)(UBitmap* bitmap, const UPoint& hotSpot) = nullptr;
    // size.h x size.v pixels from two planes of one bit a pixel, most
    // significant bit first, ceil(width / 8) bytes a row: mask 1
    // transparent, else data 1 white, 0 black.
    IPlatformCursor* (*createCursorFromMasks)(const UPoint& size, const uint8* maskPlane,
                                              const uint8* dataPlane,
                                              const UPoint& hotSpot) = nullptr;
    void (*setCursorVisible)(bool visible) = nullptr;
};

class UCursor : public CmObject {
    FCLASS(UCursor, CmObject)

public:
    // Takes over one reference to the platform cursor (which may be null).
    explicit UCursor(IPlatformCursor* platformCursor);
    ~UCursor() override;
    UCursor(const UCursor&) = delete;
    UCursor& operator=(const UCursor&) = delete;

    // A new cursor sharing the platform cursor.
    CmObject* clone() const override;

    IPlatformCursor* getPlatformCursor() const { return platformCursor; }

    // The cursor of the name, or null; the registry keeps it (no reference
    // for the caller). Names are compared exactly.
    static UCursor* findCursor(const char* name);
    // Enters a cursor under a name, replacing what was there; the registry
    // adds a reference of its own. A null cursor removes the entry.
    static void registerCursor(const char* name, UCursor* cursor);
    // Drops every entry of the registry (at exit, and between tests).
    static void releaseRegistry();
    // Makes the named cursor the current one; false without such a cursor.
    static bool setCursorByName(const char* name);
    // Makes this cursor current; nothing without a platform cursor.
    void activate();
    // A new cursor of the bitmap with the hot spot (one reference for the
    // caller); null when the platform cannot make one.
    static UCursor* createPlatformCursor(UBitmap* bitmap, const UPoint& hotSpot);
    // A new cursor read from Windows cursor data (the first 32 x 32 entry
    // the platform can make), or null: the stream's file type must match
    // the cursor file type. The data is read least significant byte first;
    // the stream's byte order is given back afterwards.
    static UCursor* loadFromResource(FStream* stream);
    // loadFromResource of a file of the local disks. Only regular files are
    // opened (a pipe or a device would block or never end); null otherwise.
    static UCursor* loadFromFile(const char* path);
    // Shows or hides the mouse cursor; the platform counts hides and shows.
    static void showCursor(bool show);

    // The type of cursor files: "curs", extension "cur".
    static FFileType& getFileType();
    static UCursorPlatform& platform();

    // The built-in names and their platform cursor numbers, in lookup order.
    struct BuiltIn {
        const char* name;
        int32 kind;
    };
    static const BuiltIn kBuiltIns[17];

    // The largest cursor file read (a directory of 65535 entries and the
    // bitmaps fit far below it).
    static constexpr int64 kMaxFileSize = 16 * 1024 * 1024;

private:
    IPlatformCursor* platformCursor;
};

class UCursorView : public UView {
    FCLASS(UCursorView, UView)

public:
    // Adds a reference to the cursor (which may be null).
    UCursorView(const URect& frame, UCursor* cursor, uint32 style);
    ~UCursorView() override;

    UCursor* getCursor() const { return cursor; }
    // The view's cursor becomes the current one; nothing without a cursor.
    bool onMouseEnter(const Point& where) override;
    CmObject* clone() const override;

private:
    UCursor* cursor;
};

}  // namespace Kestrovan
