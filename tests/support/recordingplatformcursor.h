// A platform cursor service that records: the cursors it made (by kind, or
// with the planes and hot spot it was given), which one was set last, and
// the hides and shows. install() fills UCursor's platform services with it;
// the destructor empties them and the cursor registry.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/fobject.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/ucursor.h"

namespace KestrovanTest {

class RecordingPlatformCursor : public Kestrovan::FObject, public Kestrovan::IPlatformCursor {
public:
    // kind: the system kind, -1 for masks, -2 for a bitmap.
    explicit RecordingPlatformCursor(int32 kind) : kind(kind) {}
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        return FObject::getInterface(iid, obj);
    }
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }
    void set() override;

    int32 kind;
    Kestrovan::Point hotSpot;
    uint8 mask[128] = {};
    uint8 data[128] = {};
};

struct CursorPlatformRecord {
    std::vector<int32> made;  // kinds asked for, in order
    RecordingPlatformCursor* shown = nullptr;
    int32 sets = 0;
    int32 visibility = 0;      // shows minus hides
    bool refuseMasks = false;  // the platform cannot make mask cursors
};

inline CursorPlatformRecord& cursorPlatformRecord() {
    static CursorPlatformRecord record;
    return record;
}

inline void RecordingPlatformCursor::set() {
    cursorPlatformRecord().shown = this;
    cursorPlatformRecord().sets++;
}

class RecordingCursorPlatform {
public:
    RecordingCursorPlatform() {
        cursorPlatformRecord() = CursorPlatformRecord();
        auto& services = Kestrovan::UCursor::platform();
        services.createSystemCursor = [](int32 kind) -> Kestrovan::IPlatformCursor* {
            if (kind < 0 || kind > 13)
                return nullptr;
            cursorPlatformRecord().made.push_back(kind);
            return new RecordingPlatformCursor(kind);
        };
        services.createCursorFromBitmap =
            [](Kestrovan::UBitmap* bitmap,
               const Kestrovan::UPoint& hot) -> Kestrovan::IPlatformCursor* {
            if (!bitmap)
                return nullptr;
            auto* cursor = new RecordingPlatformCursor(-2);
            cursor->hotSpot = hot;
            return cursor;
        };
        services.createCursorFromMasks =
            [](const Kestrovan::UPoint& size, const uint8* mask, const uint8* data,
               const Kestrovan::UPoint& hot) -> Kestrovan::IPlatformCursor* {
            EXPECT_EQ(size.h, 32);
            EXPECT_EQ(size.v, 32);
            if (cursorPlatformRecord().refuseMasks)
                return nullptr;
            auto* cursor = new RecordingPlatformCursor(-1);
            cursor->hotSpot = hot;
            std::memcpy(cursor->mask, mask, 128);
            std::memcpy(cursor->data, data, 128);
            return cursor;
        };
        services.setCursorVisible = [](bool visible) {
            cursorPlatformRecord().visibility += visible ? 1 : -1;
        };
    }
    ~RecordingCursorPlatform() {
        Kestrovan::UCursor::releaseRegistry();
        Kestrovan::UCursor::platform() = Kestrovan::UCursorPlatform();
    }
    RecordingCursorPlatform(const RecordingCursorPlatform&) = delete;
    RecordingCursorPlatform& operator=(const RecordingCursorPlatform&) = delete;

    CursorPlatformRecord& record() { return cursorPlatformRecord(); }
    // The platform cursor shown last (null before any).
    RecordingPlatformCursor* shown() { return cursorPlatformRecord().shown; }
};

// Writes Windows cursor files: each entry with its size, hot spot and the
// two 128-byte masks as they are to be seen (top row first); a 32 x 32
// entry's bitmap is stored after the directory, rows bottom-up.
struct CursorFileEntry {
    uint8 width = 32;
    uint8 height = 32;
    uint16 hotX = 0;
    uint16 hotY = 0;
    uint8 image[128] = {};
    uint8 transparency[128] = {};
};

inline std::vector<uint8> writeCursorFile(const std::vector<CursorFileEntry>& entries) {
    std::vector<uint8> out;
    auto put16 = [&](uint32 v) {
        out.push_back(uint8(v));
        out.push_back(uint8(v >> 8));
    };
    auto put32 = [&](uint32 v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0);
    put16(2);
    put16(uint32(entries.size()));
    const uint32 bitmapSize = 40 + 8 + 256;
    uint32 offset = 6 + 16 * uint32(entries.size());
    for (const CursorFileEntry& entry : entries) {
        out.push_back(entry.width);
        out.push_back(entry.height);
        out.push_back(2);
        out.push_back(0);
        put16(entry.hotX);
        put16(entry.hotY);
        put32(bitmapSize);
        put32(offset);
        offset += bitmapSize;
    }
    for (const CursorFileEntry& entry : entries) {
        // The bitmap header: its size, width, twice the height (both masks),
        // one plane of one bit; the rest 0. Then black and white.
        put32(40);
        put32(entry.width);
        put32(uint32(entry.height) * 2);
        put16(1);
        put16(1);
        for (int32 i = 0; i < 6; i++) put32(0);
        put32(0x000000);
        put32(0xFFFFFF);
        for (const uint8* mask : {entry.image, entry.transparency})
            for (int32 row = 31; row >= 0; row--)
                for (int32 i = 0; i < 4; i++) out.push_back(mask[row * 4 + i]);
    }
    return out;
}

}  // namespace KestrovanTest
