/*
 * Keeps mouse cursors under names and makes them from platform services, bitmaps or Windows cursor
 * data. A lookup asks the registry first and then the built-in table; a built-in made this way
 * enters the registry, so the next lookup finds it there. The platform services are function
 * pointers that the slots let the platform layer fill; while one is null, its maker returns null.
 * To load a file, its bytes are copied into a memory stream, the directory is walked, and the
 * first usable entry becomes the cursor. A static initialiser also hands the desktop its cursor
 * functions.
 */
#include "gui/views/ucursor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "base/fslotregistry.h"
#include "containers/fmemorystream.h"
#include "containers/fstream.h"
#include "gui/core/udesktop.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/udesktop.h"

namespace Kestrovan {

namespace {

// The registry: name to object, each entry holding one reference. Never
// destroyed: the cursors stay registered (and reachable) until the
// process ends, also while other static objects are torn down.
std::map<std::string, FObject*>& registry() {
    static auto* entries = new std::map<std::string, FObject*>;
    return *entries;
}

// Consumes the caller's reference to the object: it becomes the entry's. A null object only
// removes the entry.
void enter(const char* name, FObject* object) {
    auto& entries = registry();
    auto found = entries.find(name);
    if (found != entries.end()) {
        FObject* old = found->second;
        // The entry goes before the reference does: dropping it may destroy the object, and code
        // run from there must not find it in the registry.
        entries.erase(found);
        old->dropReference();
    }
    if (object)
        entries.emplace(name, object);
}

// One directory entry of a cursor file.
struct CursorEntry {
    uint8 width = 0;
    uint8 height = 0;
    uint16 hotX = 0;
    uint16 hotY = 0;
    uint32 dataSize = 0;
    uint32 dataOffset = 0;
};

// Three 16-bit values: reserved, type and entry count.
constexpr int32 kHeaderSize = 6;
// Four single bytes, two 16-bit and two 32-bit values: 4 + 4 + 8.
constexpr int32 kEntrySize = 16;
// The bitmap header (40 bytes) and the two-colour palette before the masks.
constexpr int64 kMaskOffset = 48;
// 32 rows of 4 bytes; 4 bytes hold 32 pixels at one bit each.
constexpr int32 kMaskSize = 128;
constexpr int32 kRowBytes = 4;

bool readEntry(FStream& stream, CursorEntry& entry) {
    uint8 bytes[4];
    // Width, height, and two bytes (colour count and a reserved one) that are read only to get
    // past them.
    if (stream.readRaw(bytes, 4) != 4)
        return false;
    entry.width = bytes[0];
    entry.height = bytes[1];
    // The chain reads left to right, which is the order of the fields in the file. The values come
    // out right only with the stream set to little-endian, as loadFromResource does.
    return stream.readUInt16(entry.hotX) && stream.readUInt16(entry.hotY) &&
           stream.readUInt32(entry.dataSize) && stream.readUInt32(entry.dataOffset);
}

// Rows are stored bottom-up.
void flipRows(uint8* mask) {
    // Row 0 changes places with row 31, row 1 with row 30, up to 15 with 16.
    for (int32 top = 0, bottom = kMaskSize / kRowBytes - 1; top < bottom; top++, bottom--)
        for (int32 i = 0; i < kRowBytes; i++)
            std::swap(mask[top * kRowBytes + i], mask[bottom * kRowBytes + i]);
}

// Makes a cursor of one directory entry, or returns null so that the caller can try the next one.
UCursor* cursorOfEntry(FStream& stream, const CursorEntry& entry, int64 size) {
    // The plane buffers are sized for 32 x 32, so no other size can be taken; a stored 0, which
    // means 256, is refused here too.
    if (entry.width != 32 || entry.height != 32)
        return nullptr;
    // Computed in 64 bits, since the 32-bit offset comes from the file and the sum could wrap. An
    // entry with offset 22 has its planes from 70 up to 326, so the file must be at least 326
    // bytes long.
    int64 start = int64(entry.dataOffset) + kMaskOffset;
    if (start + 2 * kMaskSize > size)
        return nullptr;
    if (stream.seek(start, FStreamer::kSeekSet) != start)
        return nullptr;
    uint8 image[kMaskSize];
    uint8 transparency[kMaskSize];
    // The colour plane comes first in the file and the transparency plane after it; the platform
    // call below takes them the other way round.
    if (stream.readRaw(image, kMaskSize) != kMaskSize ||
        stream.readRaw(transparency, kMaskSize) != kMaskSize)
        return nullptr;
    flipRows(image);
    flipRows(transparency);
    auto make = UCursor::platform().createCursorFromMasks;
    if (!make)
        return nullptr;
    IPlatformCursor* platformCursor =
        make(UPoint(32, 32), transparency, image, UPoint(entry.hotX, entry.hotY));
    return platformCursor ? new UCursor(platformCursor) : nullptr;
}

UCursor* readCursorFile(FStream& stream) {
    // Seeking to the end yields the size, against which the directory and each entry's planes are
    // checked.
    int64 size = stream.seek(0, FStreamer::kSeekEnd);
    if (size < kHeaderSize || stream.seek(0, FStreamer::kSeekSet) != 0)
        return nullptr;
    uint16 reserved = 0, type = 0, count = 0;
    if (!stream.readUInt16(reserved) || !stream.readUInt16(type) || !stream.readUInt16(count))
        return nullptr;
    // Type 2 marks a cursor file; icons, type 1, share the layout.
    if (reserved != 0 || type != 2 || count == 0)
        return nullptr;
    // The count comes from the file: the directory must fit in it.
    if (kHeaderSize + int64(count) * kEntrySize > size)
        return nullptr;
    for (int32 i = 0; i < count; i++) {
        // Each turn seeks anew, because cursorOfEntry may leave the stream inside the bitmap data.
        // Entry 2 lies at 6 + 2 * 16 = 38.
        int64 at = kHeaderSize + int64(i) * kEntrySize;
        CursorEntry entry;
        // An unreadable directory entry ends the search, while a readable one that yields no
        // cursor only moves it on.
        if (stream.seek(at, FStreamer::kSeekSet) != at || !readEntry(stream, entry))
            return nullptr;
        if (UCursor* cursor = cursorOfEntry(stream, entry, size))
            return cursor;
    }
    return nullptr;
}

// The desktop shows and counts cursors through these.
const bool desktopServicesInstalled = [] {
    // Runs as the constant is initialised; only the assignments matter, not the constant's value.
    UDesktop::CursorServices& services = UDesktop::cursorServices;
    services.show = [](UCursor* cursor) { cursor->activate(); };
    services.find = [](const char* name) { return UCursor::findCursor(name); };
    services.reference = [](UCursor* cursor, bool add) {
        if (add)
            cursor->addReference();
        else
            cursor->dropReference();
    };
    services.setVisible = [](bool visible) { UCursor::showCursor(visible); };
    return true;
}();

}  // namespace

// Some names share a kind: split-horizontal uses 5 like size-horizontal, pencil uses 12 like
// pointhand. Each name still gets a UCursor of its own when first asked for.
const UCursor::BuiltIn UCursor::kBuiltIns[17] = {
    {"arrow", 0},          {"cross", 1},      {"no", 2},
    {"help", 3},           {"beam", 4},       {"size-horizontal", 5},
    {"size-vertical", 6},  {"size-nw-se", 7}, {"size-sw-ne", 8},
    {"size-all", 9},       {"wait", 10},      {"copy", 11},
    {"pointhand", 12},     {"movehand", 13},  {"split-horizontal", 5},
    {"split-vertical", 6}, {"pencil", 12},
};

UCursor::UCursor(IPlatformCursor* platformCursor) : platformCursor(platformCursor) {}

UCursor::~UCursor() {
    if (platformCursor)
        platformCursor->dropReference();
}

CmObject* UCursor::clone() const {
    // The constructor takes over a reference, so the copy needs one more for itself.
    if (platformCursor)
        platformCursor->addReference();
    return new UCursor(platformCursor);
}

UCursorPlatform& UCursor::platform() {
    // Created on the first call, so the slots below can take the addresses of its members during
    // static initialisation.
    static UCursorPlatform services;
    return services;
}

namespace {

// The platform layer fills the services as its event handler starts.
const FSlot createSystemCursorSlot{&UCursor::platform().createSystemCursor,
                                   "UCursorPlatform::createSystemCursor", "kestrovan_gui_views",
                                   FSlot::setWhileStarting("kestrovan_mac")};
const FSlot createCursorFromBitmapSlot{
    &UCursor::platform().createCursorFromBitmap, "UCursorPlatform::createCursorFromBitmap",
    "kestrovan_gui_views", FSlot::setWhileStarting("kestrovan_mac")};
const FSlot createCursorFromMasksSlot{
    &UCursor::platform().createCursorFromMasks, "UCursorPlatform::createCursorFromMasks",
    "kestrovan_gui_views", FSlot::setWhileStarting("kestrovan_mac")};
const FSlot setCursorVisibleSlot{&UCursor::platform().setCursorVisible,
                                 "UCursorPlatform::setCursorVisible", "kestrovan_gui_views",
                                 FSlot::setWhileStarting("kestrovan_mac")};

}  // namespace

FFileType& UCursor::getFileType() {
    static FFileType type("Cursor", "curs", "cur", "cur");
    return type;
}

UCursor* UCursor::findCursor(const char* name) {
    if (!name)
        return nullptr;
    auto& entries = registry();
    auto found = entries.find(name);
    if (found != entries.end()) {
        // Entries are plain FObjects, hence the class check before the cast. An object of another
        // class counts as not found, and a built-in cursor made for the name then replaces it.
        FObject* object = found->second;
        if (object->isOfClass(kClassName, true))
            return static_cast<UCursor*>(object);
    }
    for (const BuiltIn& builtIn : kBuiltIns) {
        if (std::strcmp(builtIn.name, name) != 0)
            continue;
        // Failure is not recorded: a lookup made before the platform filled in its service returns
        // null, and a later one tries again.
        auto make = platform().createSystemCursor;
        IPlatformCursor* platformCursor = make ? make(builtIn.kind) : nullptr;
        if (!platformCursor)
            return nullptr;
        auto* cursor = new UCursor(platformCursor);
        // The registry takes over the new cursor's reference.
        enter(name, cursor);
        return cursor;
    }
    return nullptr;
}

void UCursor::registerCursor(const char* name, UCursor* cursor) {
    if (!name)
        return;
    // Added before enter() drops the old entry's reference, so that registering a cursor again
    // under its own name cannot destroy it on the way.
    if (cursor)
        cursor->addReference();
    enter(name, cursor);
}

void UCursor::releaseRegistry() {
    auto& entries = registry();
    // Starts from the first entry each time and erases it before the drop, so no iterator is held
    // while a destructor runs.
    while (!entries.empty()) {
        FObject* object = entries.begin()->second;
        entries.erase(entries.begin());
        object->dropReference();
    }
}

bool UCursor::setCursorByName(const char* name) {
    UCursor* cursor = findCursor(name);
    if (!cursor)
        return false;
    cursor->activate();
    return true;
}

void UCursor::activate() {
    if (platformCursor)
        platformCursor->set();
}

UCursor* UCursor::createPlatformCursor(UBitmap* bitmap, const UPoint& hotSpot) {
    auto make = platform().createCursorFromBitmap;
    IPlatformCursor* platformCursor = make && bitmap ? make(bitmap, hotSpot) : nullptr;
    return platformCursor ? new UCursor(platformCursor) : nullptr;
}

UCursor* UCursor::loadFromResource(FStream* stream) {
    if (!stream || !stream->getFileType().matches(getFileType()))
        return nullptr;
    int16 order = stream->getByteOrder();
    stream->setByteOrder(FStreamer::kLittleEndian);
    UCursor* cursor = readCursorFile(*stream);
    // Every return of readCursorFile leads here, so the caller's byte order comes back on failure
    // as well.
    stream->setByteOrder(order);
    return cursor;
}

UCursor* UCursor::loadFromFile(const char* path) {
    if (!path)
        return nullptr;
    // Opened without waiting, so that a pipe without writer cannot hold us;
    // then only a regular file of bounded size is read.
    int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat status {};
    UCursor* cursor = nullptr;
    // Checked on the open descriptor, so the answer is about the very file being read.
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size <= kMaxFileSize) {
        auto* stream = new FMemoryStream;
        stream->setFileType(getFileType());
        char block[4096];
        bool complete = true;
        for (;;) {
            ssize_t got = ::read(descriptor, block, sizeof block);
            if (got == 0)
                break;
            // The size checked above may be out of date by now: a file that grows while it is
            // copied is given up once the copy passes the limit. A read error or a short write
            // also discards everything.
            if (got < 0 || stream->writeRaw(block, got) != got || stream->tell() > kMaxFileSize) {
                complete = false;
                break;
            }
        }
        // readCursorFile seeks to the places it needs, so the stream need not be rewound here.
        if (complete)
            cursor = loadFromResource(stream);
        stream->dropReference();
    }
    ::close(descriptor);
    return cursor;
}

void UCursor::showCursor(bool show) {
    if (auto visible = platform().setCursorVisible)
        visible(show);
}

UCursorView::UCursorView(const URect& frame, UCursor* cursor, uint32 style)
    : UView(frame, nullptr), cursor(cursor) {
    flags |= style;
    if (cursor)
        cursor->addReference();
}

UCursorView::~UCursorView() {
    if (cursor)
        cursor->dropReference();
}

bool UCursorView::onMouseEnter(const Point& where) {
    if (cursor)
        setCursor(cursor);
    return UView::onMouseEnter(where);
}

CmObject* UCursorView::clone() const {
    auto* copy = new UCursorView(getFrame(), cursor, flags);
    // The constructor only ORs the style into the base flags; the assignment makes them exactly
    // those of the original.
    copy->flags = flags;
    copy->bounds = bounds;
    copy->title = title;
    copy->tooltip = tooltip;
    return copy;
}

}  // namespace Kestrovan
