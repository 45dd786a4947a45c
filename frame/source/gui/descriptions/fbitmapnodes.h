// The file resource nodes: 'res' with its path, the bitmap family ('bitmap',
// 'filmstrip', 'dbitmap', 'themebitmap', 'section'; isTag 8 tests for it),
// 'cursor', 'preset', and the 'collection' and 'animation' resources.
//
// A path is kept as 16-bit text with "/" separators; it is written back with
// "\" separators in the process code page.
#pragma once

#include "base/rect.h"
#include "gui/descriptions/ftagnode.h"

namespace Kestrovan {

class CmArray;
class CmObject;
class FFileSystem;
class UBitmapCollection;
class UColor;
class UCursor;

class FResNode : public FTagNode {
    KESTROVAN_TAG_NODE(FResNode, FTagNode, kRes)
public:
    // Valid when the path is not empty.
    bool isValid() const override { return !path.isEmpty(); }
    // "name", "data", "path".
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // name, data, path.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String path;
};

class FBitmapNode : public FResNode {
    KESTROVAN_TAG_NODE(FBitmapNode, FResNode, kBitmap)
public:
    FBitmapNode() = default;
    // A bitmap of a name and path (the description scripts make them).
    FBitmapNode(const char* name, const String& path);
    // Drops the bitmap object, then the mask.
    ~FBitmapNode() override;

    // "mask" (the bitmap object and the old mask dropped first; kept when
    // it parses as a colour) and "alpha" (-1 when missing or empty).
    void readAttributes(CmContainer* attributes) override;
    // "mask" (the colour's name or "#RRGGBB", "" without one), "alpha"
    // ("#%02X", "" for -1).
    void writeAttributes(CmContainer* attributes) override;
    // The res fields; int32 1 and red, green, blue when a mask follows,
    // else 0; int16 alpha; int32 kPixelsTag and the pixels of a UDIBitmap
    // object, else int32 0.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    // Keeps a reference of its own on the object (null clears) and drops
    // the one held on the previous object.
    void setBitmapObject(CmObject* object);
    CmObject* getBitmapObject() const { return bitmapObject; }
    // Lets go of the object, dropping the reference the node held.
    void forgetBitmapObject() { setBitmapObject(nullptr); }
    // The mask colour, or null.
    UColor* getMask() const { return mask; }
    // A copy of the colour becomes the mask (null: none).
    void setMask(const UColor* colour);

    // "PMBR": the pixels of the bitmap object follow.
    static constexpr int32 kPixelsTag = 0x504D4252;

    int16 alpha = -1;

    // While the description resolves the node's bitmap (a node that names
    // itself, directly or through others, is met again then).
    bool resolving = false;

private:
    UColor* mask = nullptr;
    CmObject* bitmapObject = nullptr;
};

class FFilmStripNode : public FBitmapNode {
    KESTROVAN_TAG_NODE(FFilmStripNode, FBitmapNode, kFilmStrip)
public:
    // Valid with a path and at least one frame.
    bool isValid() const override { return FBitmapNode::isValid() && framecount > 0; }
    // "framecount", "defaultframe" (0 when missing), "framealign" (the
    // first word; 0 when none), "interval" (100 for 0 or less and missing).
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // The bitmap fields; framecount, defaultframe, framealign, interval.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    int32 framecount = 0;
    int32 defaultframe = 0;
    int32 framealign = 0;
    // Every reader sets it; a film strip never read runs at 100 ms.
    int32 interval = 100;
};

class FDynamicBitmapNode : public FBitmapNode {
    KESTROVAN_TAG_NODE(FDynamicBitmapNode, FBitmapNode, kDynamicBitmap)
public:
    // "style" (only when present: the words replace the flags), "center"
    // (x,y,w,h, kept as left, top, right, bottom; unchanged when it does not
    // parse).
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // The bitmap fields; style; center left, top, right, bottom.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
    Rect center;
};

class FThemeBitmapNode : public FBitmapNode {
    KESTROVAN_TAG_NODE(FThemeBitmapNode, FBitmapNode, kThemeBitmap)
public:
    // "group".
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // The bitmap fields; group. Only the group's result is reported.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String group;
};

class FSectionNode : public FBitmapNode {
    KESTROVAN_TAG_NODE(FSectionNode, FBitmapNode, kSection)
public:
    // Valid with a path and a rectangle that is not empty.
    bool isValid() const override { return FBitmapNode::isValid() && !rect.isEmpty(); }
    // "rect" (left,top,right,bottom), else "size" (x,y,w,h); unchanged when
    // neither parses.
    void readAttributes(CmContainer* attributes) override;
    // "rect" always; never "size".
    void writeAttributes(CmContainer* attributes) override;
    // The bitmap fields; rect left, top, right, bottom.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    Rect rect;
};

class FCollectionNode : public FTagNode {
    KESTROVAN_TAG_NODE(FCollectionNode, FTagNode, kCollection)
public:
    ~FCollectionNode() override;

    // The collection made from the children (one reference held; null
    // clears).
    void setCollectionObject(UBitmapCollection* collection);
    UBitmapCollection* getCollectionObject() const { return collectionObject; }

private:
    UBitmapCollection* collectionObject = nullptr;
};

class FCursorNode : public FResNode {
    KESTROVAN_TAG_NODE(FCursorNode, FResNode, kCursor)
public:
    FCursorNode() = default;
    // A cursor of a name and path.
    FCursorNode(const char* name, const String& path);
    ~FCursorNode() override;

    // "hotspot" ("%d,%d", both numbers needed) and the res attributes; a
    // changed path or hot spot drops the cursor made before.
    void readAttributes(CmContainer* attributes) override;
    // The res attributes and "hotspot". The hot spot is not in the binary
    // form.
    void writeAttributes(CmContainer* attributes) override;

    // Loads the cursor from the node's file through the file system: a
    // cursor file, else a picture with the hot spot. True when the node has
    // a cursor afterwards. Paths are those of the description's folder or
    // package (makeFilePath).
    bool loadCursor(FFileSystem* fileSystem);
    UCursor* getCursorObject() const { return cursorObject; }
    // Keeps a reference on the cursor (null clears).
    void setCursorObject(UCursor* cursor);

    Point hotspot;

private:
    UCursor* cursorObject = nullptr;
};

class FAnimationNode : public FTagNode {
    KESTROVAN_TAG_NODE(FAnimationNode, FTagNode, kAnimation)
public:
    FAnimationNode() = default;
    ~FAnimationNode() override;

    // "name", "data", "mode" (the animation words; 0 when missing) and a
    // copy of every attribute of the element.
    void readAttributes(CmContainer* attributes) override;
    // "name", "data", every kept attribute, then "bitmap" and "mode" as ""
    // when they are not among them.
    void writeAttributes(CmContainer* attributes) override;
    // name, data, int16 mode, then the kept attributes (int32 count, name
    // and value of each).
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    // The "class" value; "filmstrip" when no attributes are kept. True.
    bool getAnimationClass(String& out) const;
    // The "bitmap" value; true when not empty.
    bool getBitmapName(String& out) const;

    int16 mode = 0;
    CmArray* keptAttributes = nullptr;
};

class FPresetNode : public FResNode {
    KESTROVAN_TAG_NODE(FPresetNode, FResNode, kPreset)
public:
    static constexpr uint32 kTemporary = 1;

    // "flags": the preset flag words.
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // The res fields, then uint32 flags.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 flags = 0;
};

}  // namespace Kestrovan
