/*
 * Carries the file-based resource nodes of a GUI description between XML attributes, a binary
 * stream and their fields in memory, and holds the bitmap, collection and cursor objects that
 * belong to them. In the binary form the fields of the base class come first and those of the
 * derived class follow, so a read method must take its fields in exactly the order in which write
 * puts them. Bitmaps may carry their pixels in that stream, while a cursor is made from its file
 * when loadCursor is called. The setters for these objects keep one reference of their own, which
 * the destructors release by setting null.
 */
#include "gui/descriptions/fbitmapnodes.h"

#include <cstdio>

#include "base/fstreamer.h"
#include "containers/cmarray.h"
#include "containers/cmobject.h"
#include "containers/fstream.h"
#include "gui/descriptions/fcompiledskin.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/graphics/ubitmapcollection.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/ucursor.h"
#include "storage/ffilesystem.h"
#include "storage/fpath.h"

namespace Kestrovan {

// The attribute text is decoded from UTF-8 and its separators are unified, so "images\knob.png" is
// kept as "images/knob.png". A missing attribute leaves an empty path, which makes the node
// invalid. FCursorNode::readAttributes repeats these steps to detect a changed path, so the two
// must stay alike.
void FResNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    const char* text = getXmlAttribute(attributes, "path");
    path.assignText8(text ? text : "");
    path.widen(65001);
    path.replaceOccurrences16(u"\\", u"/", true);
}

void FResNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    // The separators are turned round in a copy, because the node itself must keep its "/" form
    // for later comparisons and file access.
    String text(path);
    text.widen(0);
    text.replaceOccurrences16(u"/", u"\\", true);
    // UTF-8, as it is read, so that every path reads back as it was.
    text.narrow(65001);
    setXmlAttribute(attributes, "path", text);
}

bool FResNode::read(FStreamer& streamer) {
    // The chain stops at the first failure, so a stream that ends early leaves the remaining
    // fields as they were.
    return FTagNode::read(streamer) && readTagString(streamer, path);
}

bool FResNode::write(FStreamer& streamer) {
    return FTagNode::write(streamer) && writeTagString(streamer, path);
}

// --- 'bitmap' and its family -------------------------------------------------------------

FBitmapNode::FBitmapNode(const char* nodeName, const String& nodePath) {
    // A null name is stored as an empty one. Alpha and mask keep their defaults, -1 and none.
    name.assignText8(nodeName ? nodeName : "");
    path = nodePath;
}

FBitmapNode::~FBitmapNode() {
    setBitmapObject(nullptr);
    setMask(nullptr);
}

void FBitmapNode::setBitmapObject(CmObject* object) {
    // The new reference is taken before the old one is dropped. Setting the object that is already
    // held could otherwise destroy it when the node has the last reference.
    if (object)
        object->addReference();
    if (bitmapObject)
        bitmapObject->dropReference();
    bitmapObject = object;
}

void FBitmapNode::setMask(const UColor* colour) {
    // The copy is made before the old mask goes, so the node's own mask colour may be passed in.
    // The caller keeps its colour, which may therefore live on the stack, as it does in
    // readAttributes and read.
    UColor* copy = colour ? new UColor(*colour) : nullptr;
    if (mask)
        mask->dropReference();
    mask = copy;
}

void FBitmapNode::readAttributes(CmContainer* attributes) {
    FResNode::readAttributes(attributes);
    // The bitmap belongs to the earlier path, mask and alpha, so it must not survive new
    // attributes. The mask is cleared as well, since the code below sets one only when the
    // attribute parses.
    setBitmapObject(nullptr);
    setMask(nullptr);
    UColor colour;
    if (getXmlColorAttribute(attributes, "mask", colour))
        setMask(&colour);
    alpha = static_cast<int16>(getXmlIntAttribute(attributes, "alpha", -1));
}

void FBitmapNode::writeAttributes(CmContainer* attributes) {
    FResNode::writeAttributes(attributes);
    if (mask)
        setXmlColorAttribute(attributes, "mask", *mask);
    else
        setXmlAttribute(attributes, "mask", "");
    if (alpha == -1) {
        setXmlAttribute(attributes, "alpha", "");
    } else {
        char text[16];
        // The int16 is widened with its sign, so the mask cuts it back to 16 bits: -2 gives
        // "#FFFE" and not "#FFFFFFFE". An alpha of 128 gives "#80" and 5 gives "#05".
        std::snprintf(text, sizeof text, "#%02X", static_cast<uint32>(alpha) & 0xFFFF);
        setXmlAttribute(attributes, "alpha", text);
    }
}

// Mirrors write: the resource fields, the mask flag with its optional colour, alpha, then a tag
// that tells whether pixels follow.
bool FBitmapNode::read(FStreamer& streamer) {
    if (!FResNode::read(streamer))
        return false;
    int32 hasMask = 0;
    if (!streamer.readInt32(hasMask))
        return false;
    if (hasMask) {
        UColor colour;
        if (!readTagColor(streamer, colour))
            return false;
        setMask(&colour);
    }
    int32 tag = 0;
    if (!streamer.readInt16(alpha) || !streamer.readInt32(tag))
        return false;
    // With another tag, such as the 0 that write puts for a node without pixels, the node is
    // complete and the read succeeds without a bitmap object.
    if (tag != kPixelsTag)
        return true;
    // The pixel reader needs an FStream, not just an FStreamer. When the tag announces pixels and
    // the streamer is of another kind, the read fails, because the pixels cannot be consumed.
    auto* stream = dynamic_cast<FStream*>(&streamer);
    UDIBitmap* bitmap = stream ? CompiledSkin::readBitmap(stream) : nullptr;
    if (!bitmap)
        return false;
    // Opacity and transparent colour are taken from the fields just read and applied to the bitmap
    // before the node keeps it.
    bitmap->setOpacity(alpha);
    if (mask)
        bitmap->setTransparentColor(*mask);
    setBitmapObject(bitmap);
    // setBitmapObject has taken its own reference, so the one held here since readBitmap is given
    // up.
    bitmap->dropReference();
    return true;
}

bool FBitmapNode::write(FStreamer& streamer) {
    if (!FResNode::write(streamer))
        return false;
    // Once a step has failed, the && chain keeps the later ones from writing, and the failure
    // reaches the caller.
    bool written = streamer.writeInt32(mask ? 1 : 0);
    if (mask)
        written = written && writeTagColor(streamer, *mask);
    written = written && streamer.writeInt16(alpha);
    auto* stream = dynamic_cast<FStream*>(&streamer);
    // Pixels go out only for a UDIBitmap on an FStream; the class test also makes the static_cast
    // below valid. In other cases the tag 0 is written, and a reader gets the node without a
    // bitmap object.
    if (stream && bitmapObject && bitmapObject->isOfClass(UDIBitmap::kClassName, true))
        return written && streamer.writeInt32(kPixelsTag) &&
               CompiledSkin::writeBitmap(stream, static_cast<UDIBitmap*>(bitmapObject), 1.0);
    return written && streamer.writeInt32(0);
}

void FFilmStripNode::readAttributes(CmContainer* attributes) {
    FBitmapNode::readAttributes(attributes);
    framecount = getXmlIntAttribute(attributes, "framecount", 0);
    defaultframe = getXmlIntAttribute(attributes, "defaultframe", 0);
    framealign = static_cast<int32>(
        parseStyleWord(getXmlAttribute(attributes, "framealign"), StyleWords::filmStripAlign));
    interval = getXmlIntAttribute(attributes, "interval", 0);
    // Catches both a missing attribute, read as 0, and a negative number. This replacement belongs
    // to the XML form only: read takes the interval as it stands in the stream.
    if (interval <= 0)
        interval = 100;
}

void FFilmStripNode::writeAttributes(CmContainer* attributes) {
    FBitmapNode::writeAttributes(attributes);
    setXmlIntAttribute(attributes, "framecount", framecount);
    setXmlIntAttribute(attributes, "defaultframe", defaultframe);
    setXmlAttribute(
        attributes, "framealign",
        styleFlagsToWord(0, static_cast<uint32>(framealign), StyleWords::filmStripAlign));
    setXmlIntAttribute(attributes, "interval", interval);
}

bool FFilmStripNode::read(FStreamer& streamer) {
    return FBitmapNode::read(streamer) && streamer.readInt32(framecount) &&
           streamer.readInt32(defaultframe) && streamer.readInt32(framealign) &&
           streamer.readInt32(interval);
}

bool FFilmStripNode::write(FStreamer& streamer) {
    return FBitmapNode::write(streamer) && streamer.writeInt32(framecount) &&
           streamer.writeInt32(defaultframe) && streamer.writeInt32(framealign) &&
           streamer.writeInt32(interval);
}

void FDynamicBitmapNode::readAttributes(CmContainer* attributes) {
    FBitmapNode::readAttributes(attributes);
    // Without the attribute the earlier flags stay, so reading attributes into a node that is
    // already filled changes only what they name.
    if (const char* text = getXmlAttribute(attributes, "style"))
        style = static_cast<uint32>(parseStyleFlags(text, StyleWords::dynamicBitmapStyle));
    getXmlSizeRectAttribute(attributes, "center", center);
}

void FDynamicBitmapNode::writeAttributes(CmContainer* attributes) {
    FBitmapNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style",
                    styleFlagsToWords(0, style, StyleWords::dynamicBitmapStyle));
    setXmlSizeRectAttribute(attributes, "center", center);
}

bool FDynamicBitmapNode::read(FStreamer& streamer) {
    return FBitmapNode::read(streamer) && streamer.readUInt32(style) &&
           readTagRect(streamer, center);
}

bool FDynamicBitmapNode::write(FStreamer& streamer) {
    return FBitmapNode::write(streamer) && streamer.writeUInt32(style) &&
           writeTagRect(streamer, center);
}

void FThemeBitmapNode::readAttributes(CmContainer* attributes) {
    FBitmapNode::readAttributes(attributes);
    const char* text = getXmlAttribute(attributes, "group");
    group.assignText8(text ? text : "");
}

void FThemeBitmapNode::writeAttributes(CmContainer* attributes) {
    FBitmapNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "group", group);
}

bool FThemeBitmapNode::read(FStreamer& streamer) {
    FBitmapNode::read(streamer);
    return readTagString(streamer, group);
}

bool FThemeBitmapNode::write(FStreamer& streamer) {
    FBitmapNode::write(streamer);
    return writeTagString(streamer, group);
}

void FSectionNode::readAttributes(CmContainer* attributes) {
    FBitmapNode::readAttributes(attributes);
    // "rect" wins when both are given. A "rect" of 10,20,110,70 and a "size" of 10,20,100,50
    // describe the same section, and either is written back as the "rect".
    if (!getXmlRectAttribute(attributes, "rect", rect))
        getXmlSizeRectAttribute(attributes, "size", rect);
}

void FSectionNode::writeAttributes(CmContainer* attributes) {
    FBitmapNode::writeAttributes(attributes);
    setXmlRectAttribute(attributes, "rect", rect);
}

bool FSectionNode::read(FStreamer& streamer) {
    return FBitmapNode::read(streamer) && readTagRect(streamer, rect);
}

bool FSectionNode::write(FStreamer& streamer) {
    return FBitmapNode::write(streamer) && writeTagRect(streamer, rect);
}

// --- 'collection' ------------------------------------------------------------------------

FCollectionNode::~FCollectionNode() {
    setCollectionObject(nullptr);
}

void FCollectionNode::setCollectionObject(UBitmapCollection* collection) {
    // Adding before dropping keeps the collection alive when the one already held is set again.
    if (collection)
        collection->addReference();
    if (collectionObject)
        collectionObject->dropReference();
    collectionObject = collection;
}

// --- 'cursor' ----------------------------------------------------------------------------

FCursorNode::FCursorNode(const char* nodeName, const String& nodePath) {
    name.assignText8(nodeName ? nodeName : "");
    path = nodePath;
}

FCursorNode::~FCursorNode() {
    setCursorObject(nullptr);
}

void FCursorNode::setCursorObject(UCursor* cursor) {
    // As with bitmaps, the order matters when the same cursor is set again.
    if (cursor)
        cursor->addReference();
    if (cursorObject)
        cursorObject->dropReference();
    cursorObject = cursor;
}

// Decides first whether the cursor made earlier still fits. This must happen before the base class
// overwrites the path, since the old path is needed for the comparison.
void FCursorNode::readAttributes(CmContainer* attributes) {
    Point given;
    bool parsed = getXmlPointAttribute(attributes, "hotspot", given);
    Point compared = parsed ? given : Point();
    String newPath;
    const char* text = getXmlAttribute(attributes, "path");
    newPath.assignText8(text ? text : "");
    newPath.widen(65001);
    // Without the same conversion as in FResNode, "img\a.cur" would differ from the stored
    // "img/a.cur" and the cursor would be dropped at every read.
    newPath.replaceOccurrences16(u"\\", u"/", true);
    // Dropping the cursor is what lets loadCursor work again, as it returns at once while one is
    // held.
    if (newPath.compareFrom(0, path) != 0 || compared.h != hotspot.h || compared.v != hotspot.v)
        setCursorObject(nullptr);
    if (parsed)
        hotspot = given;
    FResNode::readAttributes(attributes);
}

void FCursorNode::writeAttributes(CmContainer* attributes) {
    FResNode::writeAttributes(attributes);
    setXmlPointAttribute(attributes, "hotspot", hotspot);
}

bool FCursorNode::loadCursor(FFileSystem* fileSystem) {
    // A cursor already held counts as success even without a file system; without either the
    // answer is false.
    if (cursorObject || !fileSystem)
        return cursorObject != nullptr;
    UIDescription* description = getDescription();
    FPath* opened = nullptr;
    FStream* stream =
        UIDescription::openFileIn(fileSystem, description ? description->getBasePath() : nullptr,
                                  path, UCursor::kMaxFileSize, &opened);
    if (!stream)
        return false;
    // The file type comes from the path that was really opened and is set before the loader gets
    // the stream.
    stream->setFileType(opened->getFileType());
    UCursor* cursor = UCursor::loadFromResource(stream);
    if (!cursor) {
        // The attempt to read a cursor file may have moved the position, so the picture is read
        // from the beginning again.
        stream->seek(0, FStreamer::kSeekSet);
        auto* bitmap = new UDIBitmap(stream, 32);
        // A picture without a first row was not read; the cursor then stays null and the method
        // answers false.
        if (bitmap->getRow(0))
            cursor = UCursor::createPlatformCursor(bitmap, UPoint(hotspot.h, hotspot.v));
        bitmap->dropReference();
    }
    // Reached with and without a cursor, so the stream and the opened path are released in both
    // cases.
    fileSystem->closeStream(stream);
    opened->dropReference();
    // The node takes its own reference and the local one is dropped afterwards. A null cursor
    // simply leaves the node without one.
    setCursorObject(cursor);
    if (cursor)
        cursor->dropReference();
    return cursorObject != nullptr;
}

// --- 'animation' -------------------------------------------------------------------------

FAnimationNode::~FAnimationNode() {
    if (keptAttributes)
        keptAttributes->dropReference();
}

void FAnimationNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    mode = parseAnimationMode(getXmlAttribute(attributes, "mode"));
    if (keptAttributes)
        keptAttributes->dropReference();
    // The whole attribute list is cloned, so attributes that this class does not know are still
    // there when the element is written back.
    keptAttributes = cloneXmlAttributes(attributes);
}

void FAnimationNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    // The "mode" text comes from the kept list and not from the mode field. Changing the field
    // alone therefore affects the binary form but not the XML.
    if (keptAttributes)
        copyXmlAttributes(attributes, keptAttributes);
    for (const char* key : {"bitmap", "mode"})
        if (!getXmlAttribute(attributes, key))
            setXmlAttribute(attributes, key, "");
}

bool FAnimationNode::read(FStreamer& streamer) {
    if (!FTagNode::read(streamer) || !streamer.readInt16(mode))
        return false;
    if (keptAttributes)
        keptAttributes->dropReference();
    // A fresh list replaces the old one, so no attribute of an earlier read remains. The list is
    // replaced only after the name, data and mode have been read.
    keptAttributes = newXmlAttributeList();
    return readXmlAttributes(keptAttributes, streamer);
}

bool FAnimationNode::write(FStreamer& streamer) {
    if (!FTagNode::write(streamer) || !streamer.writeInt16(mode))
        return false;
    if (!keptAttributes)
        return streamer.writeInt32(0);
    return writeXmlAttributes(keptAttributes, streamer);
}

bool FAnimationNode::getAnimationClass(String& out) const {
    // Only a node without a list answers "filmstrip"; a list that lacks "class" gives an empty
    // text.
    if (!keptAttributes) {
        out.assignText8("filmstrip");
        return true;
    }
    const char* value = getXmlAttribute(keptAttributes, "class");
    out.assignText8(value ? value : "");
    return true;
}

bool FAnimationNode::getBitmapName(String& out) const {
    // A missing list and a missing attribute both end as an empty text, and the answer is then
    // false.
    const char* value = keptAttributes ? getXmlAttribute(keptAttributes, "bitmap") : nullptr;
    out.assignText8(value ? value : "");
    return !out.isEmpty();
}

void FPresetNode::readAttributes(CmContainer* attributes) {
    FResNode::readAttributes(attributes);
    // Assigned on every read, unlike the style of FDynamicBitmapNode, which stays when its
    // attribute is missing.
    flags = static_cast<uint32>(
        parseStyleFlags(getXmlAttribute(attributes, "flags"), StyleWords::presetFlags));
}

void FPresetNode::writeAttributes(CmContainer* attributes) {
    FResNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "flags", styleFlagsToWords(0, flags, StyleWords::presetFlags));
}

bool FPresetNode::read(FStreamer& streamer) {
    return FResNode::read(streamer) && streamer.readUInt32(flags);
}

bool FPresetNode::write(FStreamer& streamer) {
    return FResNode::write(streamer) && streamer.writeUInt32(flags);
}

}  // namespace Kestrovan
