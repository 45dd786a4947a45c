// The file resource nodes: 'res' with its path, the bitmap family ('bitmap',
// 'filmstrip', 'dbitmap', 'themebitmap', 'section'; isTag 8 tests for it),
// 'cursor', 'preset', and the 'collection' and 'animation' resources.
//
// A path is kept as 16-bit text with "/" separators; it is written back with
// "\" separators in the process code page.
#pragma once

#include "gui/descriptions/ftagnode.h"

namespace Kestrovan {

class CmObject;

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
    ~FBitmapNode() override;

    // Keeps a reference of its own on the object (null clears) and drops
    // the one held on the previous object.
    void setBitmapObject(CmObject* object);
    CmObject* getBitmapObject() const { return bitmapObject; }
    // Forgets the object without dropping a reference.
    // Lets go of the object, dropping the reference the node held.
    void forgetBitmapObject() { setBitmapObject(nullptr); }

private:
    CmObject* bitmapObject = nullptr;
};

class FFilmStripNode : public FBitmapNode {
    KESTROVAN_TAG_NODE(FFilmStripNode, FBitmapNode, 9)
};

class FDynamicBitmapNode : public FBitmapNode {
    KESTROVAN_TAG_NODE(FDynamicBitmapNode, FBitmapNode, 10)
};

class FThemeBitmapNode : public FBitmapNode {
    KESTROVAN_TAG_NODE(FThemeBitmapNode, FBitmapNode, 11)
};

class FSectionNode : public FBitmapNode {
    KESTROVAN_TAG_NODE(FSectionNode, FBitmapNode, 13)
};

class FCollectionNode : public FTagNode {
    KESTROVAN_TAG_NODE(FCollectionNode, FTagNode, 12)
};

class FCursorNode : public FResNode {
    KESTROVAN_TAG_NODE(FCursorNode, FResNode, kCursor)
};

class FAnimationNode : public FTagNode {
    KESTROVAN_TAG_NODE(FAnimationNode, FTagNode, 15)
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
