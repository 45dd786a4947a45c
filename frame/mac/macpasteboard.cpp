/*
 * Implements the clipboard and dragging over named pasteboards. On the way out, a source's types
 * are declared at once, and the owner makes the bytes of a type when pasteboardProvideDataForType
 * asks for them. On the way in, PasteboardDataPackage queries the pasteboard again at each call
 * and keeps the paths and bitmaps it hands out. For framework objects only a random token is
 * written: the owner enters it in the shared tokenTable, and a package finds the list there as
 * long as that owner lives. A static object at the end hooks the clipboard, the drag and the
 * emptying into the framework.
 */
#include "frame/mac/macpasteboard.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "appkit/nsbitmapimagerep.h"
#include "appkit/nsimage.h"
#include "appkit/nswindow.h"
#include "containers/cmlinkedlist.h"
#include "frame/mac/cocoawindow.h"
#include "gui/graphics/udibitmap.h"
#include "gui/values/udataconverter.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "storage/fapplicationglobals.h"
#include "storage/fnpath.h"

using namespace Kestrovan;

namespace {

// The object lists published under the private type, by their token. Only
// a token this process made names a list.
std::map<std::string, CmLinkedList*>& tokenTable() {
    // Local to the function, so it exists at the first call whatever the order of static
    // initialisation. The pointers carry no reference of the table's own: the owner that enters a
    // list holds it and takes the entry out again.
    static std::map<std::string, CmLinkedList*> table;
    return table;
}

std::string newToken() {
    std::string token(16, '\0');
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or fail when interrupted, so the loop goes on
    // until all 16 are filled. The bytes may include zeros; the token must be handled by its size,
    // not as a C string.
    while (filled < token.size()) {
        ssize_t got = getrandom(token.data() + filled, token.size() - filled, 0);
        if (got > 0)
            filled += size_t(got);
    }
    return token;
}

// A text's UTF-8 bytes ("" when it has none).
std::string utf8Of(const String& text) {
    // narrow() works in place, so it gets a copy and the caller's text keeps its form. 65001 is
    // the UTF-8 code page.
    String narrow(text);
    if (!narrow.narrow(65001))
        return {};
    return std::string(narrow.chars8(), size_t(narrow.length()));
}

}  // namespace

// ---------------------------------------------------------------------------
// The owner

DWQLCocoa1250611512_Framework_PboardType_Owner::DWQLCocoa1250611512_Framework_PboardType_Owner(
    IDataSource* source)
    : dp(source) {
    if (dp)
        dp->addReference();
}

DWQLCocoa1250611512_Framework_PboardType_Owner::~DWQLCocoa1250611512_Framework_PboardType_Owner() {
    // cmObjects is set only together with a token in the table, so one test covers both. The entry
    // goes before the reference, so the table never names a list that is gone; a package that
    // already found the list holds a reference of its own.
    if (cmObjects) {
        tokenTable().erase(token);
        cmObjects->dropReference();
    }
    if (dp)
        dp->dropReference();
}

// These tests pair with the branches of pasteboardProvideDataForType: a type declared here without
// a branch there would never get data. A null source gives an empty list.
std::vector<std::string> DWQLCocoa1250611512_Framework_PboardType_Owner::typesOf(
    IDataSource* source) {
    std::vector<std::string> types;
    if (!source)
        return types;
    if (source->countPaths() > 0)
        types.push_back(NSFilenamesPboardType);
    if (source->hasBitmap())
        types.push_back(NSTIFFPboardType);
    if (source->hasText())
        types.push_back(NSStringPboardType);
    if (source->hasRTF())
        types.push_back(NSRTFPboardType);
    if (source->hasObjects())
        types.push_back(getPasteboardTypeName());
    return types;
}

void DWQLCocoa1250611512_Framework_PboardType_Owner::pasteboardProvideDataForType(
    NSPasteboard* pasteboard, const std::string& type) {
    // The provide methods use dp unchecked and rely on this test.
    if (!dp)
        return;
    if (type == NSFilenamesPboardType)
        provideFilenames(pasteboard);
    else if (type == NSStringPboardType)
        provideString(pasteboard);
    else if (type == NSRTFPboardType)
        provideRTF(pasteboard);
    else if (type == NSTIFFPboardType)
        provideBitmap(pasteboard);
    else if (type == getPasteboardTypeName())
        provideObject(pasteboard);
}

void DWQLCocoa1250611512_Framework_PboardType_Owner::provideFilenames(NSPasteboard* pasteboard) {
    std::vector<std::string> names;
    int32 count = dp->countPaths();
    for (int32 i = 0; i < count; i++) {
        FPath* path = dp->getPath(i);
        String full;
        std::string bytes;
        struct stat info;
        // Only paths that exist now are passed on. stat follows links, so a link whose target is
        // missing is left out. If no path remains, nothing is set for the type.
        if (path && path->getFullPath(full) && !full.isEmpty() &&
            FNPath::encodeNativeText(full, bytes) && !bytes.empty() &&
            ::stat(bytes.c_str(), &info) == 0)
            names.push_back(bytes);
    }
    if (!names.empty())
        pasteboard->setPropertyList(names, NSFilenamesPboardType);
}

void DWQLCocoa1250611512_Framework_PboardType_Owner::provideString(NSPasteboard* pasteboard) {
    String text;
    // A text that cannot be converted to UTF-8 is still set, as an empty string.
    if (dp->getText(text))
        pasteboard->setString(utf8Of(text), NSStringPboardType);
}

void DWQLCocoa1250611512_Framework_PboardType_Owner::provideRTF(NSPasteboard* pasteboard) {
    String text;
    if (!dp->getRTF(text))
        return;
    String narrow(text);
    narrow.narrow(65001);
    // When UTF-8 failed and the text is still wide, code page 0 is tried. If that fails too, the
    // data set below is empty.
    if (narrow.isWideText())
        narrow.narrow(0);
    std::string bytes;
    if (!narrow.isWideText() && narrow.length() > 0)
        bytes.assign(narrow.chars8(), size_t(narrow.length()));
    pasteboard->setData(bytes, NSRTFPboardType);
}

void DWQLCocoa1250611512_Framework_PboardType_Owner::provideBitmap(NSPasteboard* pasteboard) {
    // The bitmap remains the source's and is not released here. The image from getCGImage is, on
    // the path without a representation too.
    UBitmap* bitmap = dp->getBitmap();
    CGImageRef image = bitmap ? bitmap->getCGImage() : nullptr;
    if (!image)
        return;
    if (NSBitmapImageRep* rep = NSBitmapImageRep::initWithCGImage(image)) {
        std::string tiff = rep->TIFFRepresentation();
        if (!tiff.empty())
            pasteboard->setData(tiff, NSTIFFPboardType);
        rep->release();
    }
    CGImageRelease(image);
}

void DWQLCocoa1250611512_Framework_PboardType_Owner::provideObject(NSPasteboard* pasteboard) {
    if (!dp->hasObjects())
        return;
    // The list and its token are made at the first request and reused later, so one owner has at
    // most one entry in the table.
    if (!cmObjects) {
        cmObjects = new CmLinkedList;
        // The objects come from the source and were not made here, so the list is not set to own
        // them.
        cmObjects->setOwnership(CmContainer::kShares);
        int32 count = dp->countObjects();
        // Objects that are no CmObject are skipped, so the list can be shorter than the source's
        // count: three objects with one foreign among them give two.
        for (int32 i = 0; i < count; i++)
            if (auto* object = dynamic_cast<CmObject*>(dp->getObject(i)))
                cmObjects->add(object);
        token = newToken();
        tokenTable()[token] = cmObjects;
    }
    pasteboard->setData(token, getPasteboardTypeName());
}

// ---------------------------------------------------------------------------
// The private type

namespace Kestrovan {

const std::string& getPasteboardTypeName() {
    // Runs once, so the name stays the same for the life of the process, as declaring and reading
    // must agree on it. The longest name has 20 + 16 + 16 = 52 characters, well within the buffer.
    // A desktop at 0x1a2b00 gives "DWQLCocoa_Framework_1a2b00_Pasteboard_Type".
    static const std::string name = [] {
        char text[96];
        std::snprintf(
            text, sizeof text, "DWQLCocoa_Framework_%lx_Pasteboard_Type",
            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(UDesktop::instance())));
        return std::string(text);
    }();
    return name;
}

// ---------------------------------------------------------------------------
// PasteboardDataPackage

PasteboardDataPackage::PasteboardDataPackage(NSPasteboard* board) : pasteboard(board) {
    if (pasteboard)
        pasteboard->retain();
    // Set before anything is added: the pointers handed out by getPath and getBitmap stay valid
    // until the package goes, and callers must not free them.
    madePaths.setOwnership(CmContainer::kOwns);
    madeBitmaps.setOwnership(CmContainer::kOwns);
}

PasteboardDataPackage::~PasteboardDataPackage() {
    if (pasteboard)
        pasteboard->release();
    if (objectList)
        objectList->dropReference();
}

int32 PasteboardDataPackage::getInterface(const FUID& iid, void** obj) {
    if (iid == FUnknown::iid || iid == IDataSource::iid) {
        addReference();
        *obj = static_cast<IDataSource*>(this);
        return 0;
    }
    *obj = nullptr;
    return -1;
}

int32 PasteboardDataPackage::addReference() {
    return references.fetch_add(1) + 1;
}

int32 PasteboardDataPackage::dropReference() {
    // fetch_sub returns the count before the step, hence the - 1, and just one thread can see it
    // reach zero. The result is a local because the member is gone after the delete.
    int32 left = references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

bool PasteboardDataPackage::hasObjects() {
    return pasteboard && pasteboard->hasType(getPasteboardTypeName());
}

// Finds the list once and keeps it, so later calls on this package see the same objects. It uses
// pasteboard unchecked; callers ask hasObjects first, which covers null.
bool PasteboardDataPackage::readObjectList() {
    if (objectList)
        return true;
    std::optional<std::string> data = pasteboard->dataForType(getPasteboardTypeName());
    if (!data || data->size() != 16)
        return false;
    // A token is unknown when it was not made by this process or when its owner has gone. Both
    // read as no objects.
    auto found = tokenTable().find(*data);
    if (found == tokenTable().end())
        return false;
    objectList = found->second;
    // With its own reference the package can go on using the list after the owner is destroyed.
    objectList->addReference();
    return true;
}

int32 PasteboardDataPackage::countObjects() {
    // The type is checked even when the list is already held, so the count falls to 0 once the
    // pasteboard no longer offers objects.
    if (!hasObjects() || !readObjectList())
        return 0;
    return objectList->getCount();
}

FUnknown* PasteboardDataPackage::getObject(int32 index) {
    if (!hasObjects() || !readObjectList())
        return nullptr;
    return objectList->at(index);
}

bool PasteboardDataPackage::hasText() {
    return pasteboard && pasteboard->hasType(NSStringPboardType);
}

bool PasteboardDataPackage::getText(String& text) {
    std::optional<std::string> data =
        pasteboard ? pasteboard->stringForType(NSStringPboardType) : std::nullopt;
    if (!data)
        return false;
    // A zero byte ends the text, as it would a C string.
    std::string bytes(data->c_str());
    String read;
    if (!read.assignUtf8(bytes.c_str()))
        return false;
    // Assigned only after the conversion worked, so a failure leaves the caller's text unchanged.
    text = read;
    return true;
}

bool PasteboardDataPackage::hasRTF() {
    return pasteboard && pasteboard->hasType(NSRTFPboardType);
}

bool PasteboardDataPackage::getRTF(String& text) {
    std::optional<std::string> data =
        pasteboard ? pasteboard->dataForType(NSRTFPboardType) : std::nullopt;
    if (!data)
        return false;
    // Bytes that are no UTF-8 stay 8-bit text.
    std::string bytes(data->c_str());
    String read;
    read.assignUtf8(bytes.c_str());
    text = read;
    return true;
}

bool PasteboardDataPackage::hasPaths() {
    return pasteboard && pasteboard->hasType(NSFilenamesPboardType);
}

int32 PasteboardDataPackage::countPaths() {
    if (!hasPaths())
        return 0;
    auto list = pasteboard->propertyListForType(NSFilenamesPboardType);
    // The same limit bounds the index in getPath: a list of 70000 names counts as 65536, and 65535
    // is the last index that gives a path.
    return list ? int32(std::min<size_t>(list->size(), 65536)) : 0;
}

FPath* PasteboardDataPackage::getPath(int32 index) {
    if (!pasteboard || index < 0)
        return nullptr;
    // Read again for each path, since the contents may have changed after countPaths. The index is
    // checked against the list as it is now.
    auto list = pasteboard->propertyListForType(NSFilenamesPboardType);
    if (!list || size_t(index) >= list->size() || index >= 65536)
        return nullptr;
    const std::string& bytes = (*list)[size_t(index)];
    // The name is decoded as a C string below, so a zero byte inside would silently shorten it to
    // a different path. The size must leave room for a terminator in a buffer of kPosixBufferSize.
    if (bytes.empty() || bytes.size() >= size_t(FNPath::kPosixBufferSize) ||
        std::memchr(bytes.data(), 0, bytes.size()))
        return nullptr;
    String native;
    FNPath::decodeNativeText(bytes.c_str(), native);
    // Each call makes a new object, even for the same index, and all of them stay until the
    // package goes.
    auto* path = new FNPath(native, FPath::kFile);
    madePaths.add(path);
    return path;
}

bool PasteboardDataPackage::hasBitmap() {
    return pasteboard && pasteboard->hasType(NSTIFFPboardType);
}

UBitmap* PasteboardDataPackage::getBitmap() {
    std::optional<std::string> data =
        pasteboard ? pasteboard->dataForType(NSTIFFPboardType) : std::nullopt;
    if (!data)
        return nullptr;
    NSBitmapImageRep* rep = NSBitmapImageRep::imageRepWithData(data->data(), data->size());
    if (!rep)
        return nullptr;
    CGImageRef image = rep->CGImage();
    rep->release();
    if (!image)
        return nullptr;
    auto* bitmap = new UDIBitmap;
    bool ok = bitmap->setImage(image);
    CGImageRelease(image);
    // A bitmap that took no image is dropped here, before madeBitmaps could own it.
    if (!ok) {
        bitmap->dropReference();
        return nullptr;
    }
    madeBitmaps.add(bitmap);
    return bitmap;
}

// ---------------------------------------------------------------------------
// CarbonPasteboardDataPackage

namespace {

// Every failure gives null, which the base class takes as a pasteboard without data.
NSPasteboard* pasteboardNamedBy(PasteboardRef reference) {
    CFStringRef name = nullptr;
    if (!reference || PasteboardCopyName(reference, &name) != noErr || !name)
        return nullptr;
    NSPasteboard* board = nullptr;
    CFIndex length = CFStringGetLength(name);
    // Four bytes for each UTF-16 unit and one for the terminator are always enough for UTF-8: ten
    // units get 41 bytes.
    std::string text(size_t(length) * 4 + 1, '\0');
    if (CFStringGetCString(name, text.data(), CFIndex(text.size()), kCFStringEncodingUTF8)) {
        // Cuts the unused zeros off the buffer; they would otherwise count as part of the name
        // looked up.
        text.resize(std::strlen(text.c_str()));
        if (!text.empty())
            board = NSPasteboard::pasteboardWithName(text);
    }
    CFRelease(name);
    return board;
}

}  // namespace

CarbonPasteboardDataPackage::CarbonPasteboardDataPackage(PasteboardRef reference)
    : PasteboardDataPackage(pasteboardNamedBy(reference)) {}

// ---------------------------------------------------------------------------
// MacPasteboard

MacPasteboard::MacPasteboard(NSPasteboard* board)
    : pasteboard(board ? board : NSPasteboard::pasteboardWithUniqueName()) {
    // A null board was replaced by a new one above, so the other methods use pasteboard without a
    // test.
    pasteboard->retain();
}

MacPasteboard::~MacPasteboard() {
    if (readSource)
        readSource->dropReference();
    if (owner)
        owner->release();
    pasteboard->release();
}

int32 MacPasteboard::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatformClipboard::iid) {
        addReference();
        *obj = static_cast<IPlatformClipboard*>(this);
        return 0;
    }
    return CmObject::getInterface(iid, obj);
}

// Takes over the caller's reference to the source. Null only withdraws what was declared.
void MacPasteboard::setData(IDataSource* source) {
    if (owner) {
        owner->release();
        owner = nullptr;
        if (readSource) {
            readSource->dropReference();
            readSource = nullptr;
        }
    }
    if (!source) {
        pasteboard->declareTypes({}, nullptr);
        return;
    }
    owner = new DWQLCocoa1250611512_Framework_PboardType_Owner(source);
    pasteboard->declareTypes(DWQLCocoa1250611512_Framework_PboardType_Owner::typesOf(source),
                             owner);
    // Has to come last: the owner added its own reference when made, and typesOf has read the
    // source by now. Dropping the caller's reference earlier could destroy the source while it is
    // still needed.
    source->dropReference();
}

// The clipboard keeps the only reference it knows of and the caller gets none. The next call drops
// the source returned before, so a caller that needs it longer must add a reference.
IDataSource* MacPasteboard::getData() {
    if (readSource)
        readSource->dropReference();
    auto* package = new PasteboardDataPackage(pasteboard);
    auto* converter = new UDataConverter(package, false);
    package->dropReference();
    readSource = converter;
    return readSource;
}

// ---------------------------------------------------------------------------
// The process's clipboard and drags

namespace {
MacPasteboard* clipboard = nullptr;
}

IPlatformClipboard* getPasteboard() {
    if (!clipboard) {
        const std::string& privateType = getPasteboardTypeName();
        clipboard = new MacPasteboard(NSPasteboard::generalPasteboard());
        // A stale declaration of our private type is cleared.
        if (clipboard->getNSPasteboard()->hasType(privateType))
            clipboard->setData(nullptr);
    }
    return clipboard;
}

void releasePasteboard() {
    if (clipboard) {
        MacPasteboard* old = clipboard;
        // Cleared before the reference is dropped, so nothing that runs during the destruction can
        // reach the dying clipboard through this pointer.
        clipboard = nullptr;
        old->dropReference();
    }
}

void emptyOwnClipboard() {
    // What another program put on the clipboard is not this program's to
    // take away; the declaration of this program's data goes.
    if (clipboard && clipboard->getOwner())
        clipboard->setData(nullptr);
}

int32 startPasteboardDrag(UView* view, IDataSource* source, UBitmap* image, const Point* offset) {
    if (!source)
        return 0;
    // Held for the whole drag and dropped at the end. Unlike setData, this leaves the caller's own
    // reference alone.
    source->addReference();
    NSPasteboard* board = NSPasteboard::pasteboardWithName(NSDragPboard);
    auto* owner = new DWQLCocoa1250611512_Framework_PboardType_Owner(source);
    board->declareTypes(DWQLCocoa1250611512_Framework_PboardType_Owner::typesOf(source), owner);
    UWindow* window = view ? view->getWindow() : nullptr;
    IPlatformWindow* platform = window ? window->getPlatformWindow() : nullptr;
    // A null platform window casts to null as well, so a missing window and one of another kind
    // both take the Carbon way.
    auto* cocoa = dynamic_cast<CocoaWindow*>(platform);
    if (window && cocoa) {
        // The Cocoa drag, from the window's content view.
        if (NSView* content = cocoa->getContentView()) {
            NSImage* dragImage = nullptr;
            CGImageRef picture = image ? image->getCGImage() : nullptr;
            if (picture) {
                dragImage = new NSImage(picture, CGSizeMake(0, 0));
                dragImage->setOpacity(0.7);
                CGImageRelease(picture);
            } else {
                // The drag needs some image, so without a picture an invisible one of 10 by 10
                // stands in for it.
                dragImage = NSImage::transparentImage(CGSizeMake(10, 10));
            }
            NSPoint mouse = content->convertPointFromBase(
                content->window() ? content->window()->mouseLocationOutsideOfEventStream()
                                  : CGPointMake(0, 0));
            double height = dragImage->size().height;
            // Cocoa places a dragged image by its lower left corner, hence the height added to y.
            // With the mouse at (100, 50), an offset of (-8, -8) and a height of 32 the point is
            // (92, 74).
            NSPoint at = offset ? CGPointMake(mouse.x + offset->h, mouse.y + offset->v + height)
                                : CGPointMake(mouse.x, mouse.y + height);
            NSRunDragSession({content, dragImage, at, board, owner});
            dragImage->release();
        }
    } else {
        // The Carbon drag (a child window's view, a Carbon window), through
        // the Drag Manager.
        CFStringRef name =
            CFStringCreateWithCString(nullptr, board->name().c_str(), kCFStringEncodingUTF8);
        PasteboardRef reference = nullptr;
        // Opening the board by its name gives Carbon the same pasteboard, with the types declared
        // above. If there is no name or the call fails, drag stays null and the tracking is
        // skipped.
        OSStatus made = name ? PasteboardCreate(name, &reference) : OSStatus(paramErr);
        if (name)
            CFRelease(name);
        DragRef drag = nullptr;
        if (made == noErr && NewDragWithPasteboard(reference, &drag) != noErr)
            drag = nullptr;
        if (drag) {
            // The press: the current Carbon event, else (a view hosted in a
            // window of the stand-in's own events) the mouse now.
            EventRecord record{};
            if (!ConvertEventRefToEventRecord(GetCurrentEvent(), &record)) {
                record.what = mouseDown;
                GetGlobalMouse(&record.where);
            }
            // TrackDrag takes a region to outline; an empty one draws none.
            RgnHandle region = NewRgn();
            SetEmptyRgn(region);
            CGImageRef picture = image ? image->getCGImage() : nullptr;
            if (picture) {
                HIPoint at = offset ? HIPoint{double(offset->h), double(offset->v)} : HIPoint{0, 0};
                SetDragImageWithCGImage(drag, picture, &at, 0);
                CGImageRelease(picture);
            }
            TrackDrag(drag, &record, region);
            DisposeRgn(region);
            DisposeDrag(drag);
        }
        if (reference)
            CFRelease(reference);
    }
    // Read after either kind of drag. It is still 0 when no end was reported to the owner, which
    // gives the result 0.
    uint32_t operation = owner->endOperation();
    int32 result = 0;
    // Whole values are compared, not bits, so a combination of operations counts as none. Generic,
    // the one operation the owner's mask offers, counts as a copy.
    if (operation == NSDragOperationMove || operation == NSDragOperationDelete)
        result = 1;
    else if (operation == NSDragOperationCopy || operation == NSDragOperationLink ||
             operation == NSDragOperationGeneric)
        result = 2;
    owner->release();
    // Withdraws the drag's types, so the drag pasteboard offers nothing once the drag is over.
    board->declareTypes({}, nullptr);
    source->dropReference();
    return result;
}

}  // namespace Kestrovan

namespace {
// The platform layer installs the clipboard and the drag when it loads.
struct InstallPasteboard {
    // Runs during static initialisation. The framework calls through these pointers and so needs
    // no direct link to the platform layer; before this has run, they do not lead here.
    InstallPasteboard() {
        PlatformPasteboard::getPasteboard = &Kestrovan::getPasteboard;
        PlatformPasteboard::startPasteboardDrag = &Kestrovan::startPasteboardDrag;
        Kestrovan::ApplicationGlobals::clipboardEmptier = &Kestrovan::emptyOwnClipboard;
    }
} installPasteboard;
}  // namespace
