// UIDescription's resources: finding resource nodes by name, making their
// bitmaps, collections, bitmap fonts, window shapes, cursors and animations
// on first use (each cached in its node), and preparing every resource of a
// freshly loaded description in one pass.
//
// Files are named relative to the description's folder or package (a
// leading separator stands for the folder, ".." climbs); only regular files
// of a bounded size are opened, so a pipe or a device never blocks a load.
#include <sys/stat.h>

#include <vector>

#include "containers/fstream.h"
#include "containers/iptr.h"
#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/fschemenodes.h"
#include "gui/descriptions/fstructurenodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/graphics/uanimation.h"
#include "gui/graphics/ubitmapcollection.h"
#include "gui/graphics/ubitmapfont.h"
#include "gui/graphics/ubitmapsection.h"
#include "gui/graphics/ucolorthemebitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/udynamicbitmap.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/ucursor.h"
#include "gui/views/uwindowshape.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"
#include "storage/fpath.h"
#include "storage/fvfilesystem.h"

namespace Kestrovan {

namespace {

// A native file (a link counts as what it points to) that is a regular
// file of at most maxBytes.
bool isRegularNativeFile(const FNPath& path, int64 maxBytes) {
    // A path that does not fit the buffer or cannot be converted, and a file stat cannot reach,
    // both count as not readable, so the callers need no separate error case.
    char posix[4096];
    struct stat status;
    if (!path.getPosixPath(posix) || stat(posix, &status) != 0)
        return false;
    return S_ISREG(status.st_mode) && status.st_size <= maxBytes;
}

// Narrows a copy, so the caller's string keeps its own form. Empty text gives an empty std::string
// without asking for its characters, which lets callers test empty() before they look anything up
// by name.
std::string text8(const String& text) {
    String narrow(text);
    narrow.narrow(0);
    return narrow.isEmpty() ? std::string() : std::string(narrow.chars8());
}

UBitmap* asBitmap(CmObject* object) {
    return object && object->isOfClass(UBitmap::kClassName, true) ? static_cast<UBitmap*>(object)
                                                                  : nullptr;
}

// Marks a node while its bitmap is being made.
class Resolving {
public:
    // The mark is a plain flag, not a count: a second guard on the same node would clear it while
    // the first is still at work. getBitmapForNode therefore tests resolving before it makes one.
    // The destructor clears the mark on whichever return the maker takes, and the node must
    // outlive the guard.
    explicit Resolving(FBitmapNode* node) : node(node) { node->resolving = true; }
    ~Resolving() { node->resolving = false; }
    Resolving(const Resolving&) = delete;
    Resolving& operator=(const Resolving&) = delete;

private:
    FBitmapNode* node;
};

}  // namespace

// --- Files -----------------------------------------------------------------------------

bool UIDescription::isReadableFile(FFileSystem* system, FPath* path, int64 maxBytes) {
    if (!system || !path)
        return false;
    if (path->isOfClass(FNPath::kClassName, true))
        return isRegularNativeFile(*static_cast<FNPath*>(path), maxBytes);
    // A virtual file system is judged by what lies beneath it: the path is translated and the
    // check starts again on the base system, so stacked virtual systems unwind until a native path
    // or another kind of system answers. A path without a base counterpart is refused.
    if (system->isOfClass(FVFileSystem::kClassName, true)) {
        auto* virtualSystem = static_cast<FVFileSystem*>(system);
        Held<FPath> base(virtualSystem->toBasePath(path));
        return base && isReadableFile(virtualSystem->getBase(), base.get(), maxBytes);
    }
    // An archive holds files only; its sizes are its own.
    int64 size = system->getFileSize(path);
    // A negative size is treated as no such file; an empty file passes, and so does one of exactly
    // maxBytes.
    return size >= 0 && size <= maxBytes;
}

FStream* UIDescription::openFileIn(FFileSystem* system, const FPath* base, const String& file,
                                   int64 maxBytes, FPath** opened) {
    // Cleared before anything can fail, so the caller finds null here on every failing return and
    // never a stale pointer.
    if (opened)
        *opened = nullptr;
    Held<FPath> path(makeFilePathIn(system, base, file));
    // The check comes before the open because opening a pipe can itself block; testing the stream
    // afterwards would be too late.
    if (!path || !isReadableFile(system, path.get(), maxBytes))
        return nullptr;
    FStream* stream = system->openRead(path.get(), FFileSystem::kCopyReadMode, nullptr);
    // The path's reference goes to the caller only together with a stream. In the other cases path
    // still owns it and drops it on return.
    if (stream && opened)
        *opened = path.release();
    return stream;
}

// Asks only for existence, not for kind or size, so openFile can still give null for a name that
// is reported here as present.
bool UIDescription::fileExists(const String& file) const {
    if (!fileSystem)
        return false;
    Held<FPath> path(makeFilePath(file));
    return path && fileSystem->exists(path.get());
}

// --- Lookups ---------------------------------------------------------------------------

FTagNode* UIDescription::findResource(const char* name, int32 tagId) {
    // An empty name never matches, so nameless nodes cannot be reached this way. The lookup below
    // goes through getResourcesNode, which creates the section if it is missing, so even a failed
    // search can add a node to the root.
    if (!name || !*name)
        return nullptr;
    return getResourcesNode()->lookupChild(name, tagId);
}

UBitmap* UIDescription::getBitmapResource(const char* name, bool applyMask) {
    return getBitmapForNode(findResource(name, FTagNode::kBitmap), applyMask);
}

// The order of the tests matters: a finished bitmap is returned first, then a node in the making
// is refused, and only then is the node marked and made. A failure is not stored, so a later call
// tries again.
UBitmap* UIDescription::getBitmapForNode(FTagNode* node, bool applyMask) {
    if (!node || !node->isTag(FTagNode::kBitmap))
        return nullptr;
    auto* bitmapNode = static_cast<FBitmapNode*>(node);
    // The cached object is returned whatever applyMask says; the call that first makes the bitmap
    // settles how it looks.
    if (CmObject* made = bitmapNode->getBitmapObject())
        return asBitmap(made);
    // Breaks cycles. If film strip A names resource B and theme bitmap B names A, making A marks
    // A, then B; B's request for A ends here with null, so B fails and A fails too instead of
    // recursing without end.
    if (bitmapNode->resolving)
        return nullptr;
    Resolving guard(bitmapNode);
    switch (node->getTagId()) {
        case FTagNode::kFilmStrip:
            return makeFilmStrip(bitmapNode);
        case FTagNode::kDynamicBitmap:
            return makeDynamicBitmap(bitmapNode);
        case FTagNode::kThemeBitmap:
            return makeThemeBitmap(bitmapNode);
        case FTagNode::kSection:
            return makeSectionBitmap(bitmapNode, applyMask);
        default:
            return loadBitmapFile(bitmapNode, true);
    }
}

UBitmap* UIDescription::loadBitmapFile(FBitmapNode* node, bool applyMask) {
    if (!node)
        return nullptr;
    if (CmObject* made = node->getBitmapObject())
        return asBitmap(made);
    if (!fileExists(node->path))
        return nullptr;
    FStream* stream = openFile(node->path, kMaxResourceFileSize);
    if (!stream)
        return nullptr;
    // The stream is closed directly after construction, so the bitmap has to take all it needs
    // from it in the constructor.
    auto* bitmap = new UDIBitmap(stream, 32);
    fileSystem->closeStream(stream);
    // A bitmap without a first row has no pixels, which is how a failed decode shows. Dropping the
    // only reference destroys it, and the node stays empty.
    if (!bitmap->getRow(0)) {
        bitmap->dropReference();
        return nullptr;
    }
    bitmap->setOpacity(node->alpha);
    if (applyMask && node->getMask())
        bitmap->setTransparentColor(*node->getMask());
    // The node takes its own reference, then the creator's is dropped. The pointer returned is
    // thus borrowed from the node and lasts only while the node keeps the bitmap.
    node->setBitmapObject(bitmap);
    bitmap->dropReference();
    return bitmap;
}

namespace {

// The source of a derived bitmap: the node's own file, else the bitmap
// resource its path names. fromFile tells which; a source from the file is
// held by the node until the caller lets go of it.
UBitmap* derivedSource(UIDescription& description, FBitmapNode* node, bool applyMask,
                       bool& fromFile) {
    // An existing file wins over a resource of the same name, and there is no second try: if the
    // file cannot be decoded, the result is null even when such a resource exists.
    fromFile = description.fileExists(node->path);
    if (fromFile)
        return description.loadBitmapFile(node, applyMask);
    std::string name = text8(node->path);
    if (name.empty())
        return nullptr;
    // Going through getBitmapForNode makes the source on demand, whatever the order of the
    // resources, and lets its resolving test catch a node that leads back to itself.
    return description.getBitmapForNode(description.findResource(name.c_str(), FTagNode::kBitmap),
                                        applyMask);
}

// The derived object becomes the node's bitmap (the node's hold on the
// source from its own file is replaced); null stays null.
UBitmap* keep(FBitmapNode* node, UBitmap* made) {
    // Replacing the object drops the node's hold on a source loaded from its own file, so the
    // derived bitmap must already be constructed on that source when it gets here. A null also
    // clears the node, so the source is not mistaken for the result later.
    node->setBitmapObject(made);
    if (made)
        made->dropReference();
    return asBitmap(node->getBitmapObject());
}

}  // namespace

UBitmap* UIDescription::makeDynamicBitmap(FBitmapNode* node) {
    // Repeated from getBitmapForNode because this method can also be called directly; without it
    // derivedSource could take an already finished bitmap for the source.
    if (CmObject* made = node->getBitmapObject())
        return asBitmap(made);
    bool fromFile = false;
    UBitmap* source = derivedSource(*this, node, true, fromFile);
    if (!source)
        return nullptr;
    auto* dynamic = static_cast<FDynamicBitmapNode*>(node);
    return keep(node, new UDynamicBitmap(source, static_cast<int32>(dynamic->style),
                                         URect(dynamic->center)));
}

UBitmap* UIDescription::makeFilmStrip(FBitmapNode* node) {
    if (CmObject* made = node->getBitmapObject())
        return asBitmap(made);
    bool fromFile = false;
    UBitmap* source = derivedSource(*this, node, true, fromFile);
    if (!source)
        return nullptr;
    auto* strip = static_cast<FFilmStripNode*>(node);
    return keep(node, new UFilmStrip(source, strip->framecount, strip->framealign, strip->interval,
                                     strip->defaultframe));
}

UBitmap* UIDescription::makeThemeBitmap(FBitmapNode* node) {
    if (CmObject* made = node->getBitmapObject())
        return asBitmap(made);
    bool fromFile = false;
    UBitmap* source = derivedSource(*this, node, true, fromFile);
    // A source found by name must be a UDIBitmap. One from the node's own file needs no such test,
    // since loadBitmapFile makes nothing else.
    if (!source || (!fromFile && !source->isOfClass(UDIBitmap::kClassName, true))) {
        if (fromFile)
            node->setBitmapObject(nullptr);
        return nullptr;
    }
    std::string group = text8(static_cast<FThemeBitmapNode*>(node)->group);
    return keep(node, new UColorThemeBitmap(source, group.c_str()));
}

UBitmap* UIDescription::makeSectionBitmap(FBitmapNode* node, bool applyMask) {
    if (CmObject* made = node->getBitmapObject())
        return asBitmap(made);
    bool fromFile = false;
    UBitmap* source = derivedSource(*this, node, applyMask, fromFile);
    if (!source)
        return nullptr;
    URect rect(static_cast<FSectionNode*>(node)->rect);
    // A section is shared only when its source is another resource and the node is marked as a
    // reference; it is then a UBitmapSection over that source. Otherwise the source itself creates
    // the section, and only that kind gets the node's mask and alpha below.
    bool shared = !fromFile && node->isReference();
    UBitmap* made = shared ? new UBitmapSection(source, rect) : source->createSection(rect);
    UBitmap* result = keep(node, made);
    if (result && !shared) {
        if (node->getMask())
            result->setTransparentColor(*node->getMask());
        // An alpha of -1 leaves the section's opacity as createSection made it; other values apply
        // only when the section is a UDIBitmap.
        if (node->alpha != -1 && result->isOfClass(UDIBitmap::kClassName, true))
            static_cast<UDIBitmap*>(result)->setOpacity(node->alpha);
    }
    return result;
}

UBitmapCollection* UIDescription::getCollection(const char* name) {
    auto* node = static_cast<FCollectionNode*>(findResource(name, FTagNode::kCollection));
    if (!node)
        return nullptr;
    if (UBitmapCollection* made = node->getCollectionObject())
        return made;
    UBitmapCollection* collection = nullptr;
    for (int32 i = 0; i < node->getChildCount(); i++) {
        FTagNode* child = node->getChild(i);
        if (!child->isTag(FTagNode::kBitmap))
            continue;
        UBitmap* bitmap = getBitmapForNode(child, true);
        if (!bitmap)
            continue;
        // The collection is created with the first usable bitmap, so an empty one is never cached.
        // Failed children leave no gap: with three bitmap children of which the first fails, the
        // second becomes index 0 and is selected, and the third becomes index 1.
        if (!collection) {
            collection = new UBitmapCollection;
            collection->addHeld(bitmap);
            collection->select(0);
        } else {
            collection->addHeld(bitmap);
        }
    }
    if (!collection)
        return nullptr;
    node->setCollectionObject(collection);
    collection->dropReference();
    return collection;
}

UBitmap* UIDescription::getPreviewBitmap() {
    // peekSection does not create the header, so asking for a preview leaves a description without
    // one unchanged. A null node passes through getBitmapForNode as null.
    FTagNode* header = root->peekSection(FTagNode::kHeader);
    FTagNode* node =
        header ? header->findChild("Preview-Bitmap", FTagNode::kBitmap, false) : nullptr;
    return getBitmapForNode(node, true);
}

UAnimation* UIDescription::createAnimation(const char* name, CmObject* owner, UBitmap* target) {
    if (auto* node = static_cast<FAnimationNode*>(findResource(name, FTagNode::kAnimation))) {
        String bitmapName;
        node->getBitmapName(bitmapName);
        std::string text = text8(bitmapName);
        UBitmap* bitmap = text.empty() ? nullptr : getBitmapResource(text.c_str(), true);
        // An animation resource whose bitmap is missing or is no film strip does not end the
        // search; the name is then tried as a built-in animation below.
        if (bitmap && bitmap->isOfClass(UFilmStrip::kClassName, true)) {
            auto* animation = new UFilmStripAnimation(owner, static_cast<UFilmStrip*>(bitmap));
            // Replaces the low byte of the flags with the node's mode and keeps the high byte:
            // flags 0x0300 with mode 0x12 give 0x0312. Mode bits above the low byte are cut off,
            // so they cannot disturb the high byte.
            animation->setFlags(static_cast<uint16>((animation->getFlags() & 0xFF00) |
                                                    (static_cast<uint16>(node->mode) & 0xFF)));
            return animation;
        }
    }
    return UAnimation::create(name, owner, target);
}

UBitmapFont* UIDescription::loadBitmapFont(const char* name) {
    if (!name || !*name)
        return nullptr;
    auto* node = static_cast<FBitmapFontNode*>(
        getResourcesNode()->findChild(name, FTagNode::kBitmapFont, false));
    if (!node)
        return nullptr;
    if (UBitmapFont* made = node->getFontObject())
        return made;
    std::string bitmapName = text8(node->bitmap);
    UBitmap* bitmap = bitmapName.empty() ? nullptr : getBitmapResource(bitmapName.c_str(), true);
    if (!bitmap)
        return nullptr;
    // Widened in a copy, so the node's text keeps its form. The copy must live until createFont
    // returns, because its characters are passed by pointer.
    String characters(node->chars);
    characters.widen(0);
    UBitmapFont* font = UBitmapStandardFont::createFont(
        bitmap, characters.isEmpty() ? u"" : characters.chars16(), node->columns, node->givenwidth);
    if (!font)
        return nullptr;
    // From here the node's reference keeps the font alive, which is why it can still be used after
    // the drop. The fallback has to be made before it is asked for, and it is set only if the node
    // has one.
    node->setFontObject(font);
    font->dropReference();
    node->applyCharWidths(*font);
    node->makeFallbackFont();
    if (const UFont* fallback = node->getFallbackFont())
        font->setFont(fallback);
    return font;
}

UComplexWindowShape* UIDescription::getShape(const char* name) {
    auto* node = static_cast<FShapeNode*>(findResource(name, FTagNode::kShape));
    if (!node)
        return nullptr;
    if (UComplexWindowShape* made = node->getShapeObject())
        return made;
    // Only a shape without children gives null. If it has children but none is usable, an empty
    // shape is made and cached.
    if (node->getChildCount() == 0)
        return nullptr;
    auto* shape = new UComplexWindowShape;
    for (int32 i = 0; i < node->getChildCount(); i++) {
        FTagNode* child = node->getChild(i);
        if (child->getTagId() != FTagNode::kArea)
            continue;
        auto* area = static_cast<FAreaNode*>(child);
        std::string bitmapName = text8(area->bitmap);
        auto* bitmapNode =
            static_cast<FBitmapNode*>(findResource(bitmapName.c_str(), FTagNode::kBitmap));
        // The mask colour is what defines the area's outline, so a bitmap resource without one
        // contributes nothing. An empty bitmap name also ends here, as findResource gives null for
        // it.
        if (!bitmapNode || !bitmapNode->getMask())
            continue;
        UBitmap* bitmap = getBitmapForNode(bitmapNode, false);
        if (!bitmap)
            continue;
        auto* part = new UWindowShape(bitmap, *bitmapNode->getMask());
        UPoint offset(area->offset.h, area->offset.v);
        // Only the low 16 bits of attach are used: 0x10003 becomes 3, and 0xFFFF becomes -1 as an
        // int16.
        shape->addArea(part, static_cast<int16>(area->attach & 0xFFFF), &offset);
        part->dropReference();
    }
    node->setShapeObject(shape);
    shape->dropReference();
    return shape;
}

UCursor* UIDescription::getCursor(const char* name) {
    auto* node = static_cast<FCursorNode*>(findResource(name, FTagNode::kCursor));
    // Without a resource of the name: a built-in cursor, or one registered
    // by name (a skin's scheme section registers its own).
    if (!node)
        return UCursor::findCursor(name);
    // The result is not tested: if loading fails, the node's cursor object is the answer, null
    // when there is none. A resource of this name therefore hides a built-in cursor even when its
    // file cannot be loaded.
    node->loadCursor(fileSystem);
    return node->getCursorObject();
}

// --- Preparing ------------------------------------------------------------------------

void UIDescription::registerCursors() {
    if (!fileSystem)
        return;
    // The nodes are gathered before any is loaded, scheme section first, so a name used in both
    // sections is registered from the scheme and then from the resources. A missing scheme section
    // is skipped, not created.
    std::vector<FTagNode*> cursors;
    FTagNode* scheme = root->peekSection(FTagNode::kScheme);
    for (FTagNode* section : {scheme, getResourcesNode()}) {
        if (!section)
            continue;
        for (int32 i = 0; i < section->getChildCount(); i++)
            if (section->getChild(i)->getTagId() == FTagNode::kCursor)
                cursors.push_back(section->getChild(i));
    }
    for (FTagNode* node : cursors) {
        auto* cursor = static_cast<FCursorNode*>(node);
        if (cursor->loadCursor(fileSystem))
            UCursor::registerCursor(text8(cursor->name).c_str(), cursor->getCursorObject());
    }
}

void UIDescription::resolveResources() {
    FTagNode* resources = getResourcesNode();
    // Temporary bitmaps are released only after the loop, since resources further down may be made
    // from them. Released at once, they would be loaded again and cached anew by the next resource
    // that names them.
    std::vector<FBitmapNode*> temporary;
    for (int32 i = 0; i < resources->getChildCount(); i++) {
        FTagNode* child = resources->getChild(i);
        if (child->isTag(FTagNode::kBitmap)) {
            // The result is ignored, so one broken resource does not stop the rest. A bitmap
            // already made as the source of an earlier one is simply found in its node.
            getBitmapForNode(child, true);
            if (child->isTemporary())
                temporary.push_back(static_cast<FBitmapNode*>(child));
            continue;
        }
        switch (child->getTagId()) {
            case FTagNode::kCursor:
                static_cast<FCursorNode*>(child)->loadCursor(fileSystem);
                break;
            case FTagNode::kBitmapFont:
                // Fonts and collections are made through a lookup by name, so a child without a
                // name is not prepared here.
                loadBitmapFont(text8(child->name).c_str());
                break;
            case FTagNode::kCollection:
                getCollection(text8(child->name).c_str());
                break;
            default:
                break;
        }
    }
    for (FBitmapNode* node : temporary) node->setBitmapObject(nullptr);
    // The preview belongs to the header, so the loop over the resources section does not reach it.
    getPreviewBitmap();
}

}  // namespace Kestrovan
