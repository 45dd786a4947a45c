// The view element nodes of displays, lists and editors: images, labels,
// text views, bitmap scales and displays, list boxes and matrices, progress
// bars, graphics views, links, scroll displays, text editors and path
// selectors. Each adds its own attributes and binary fields after the common
// ones of FViewNode.
#pragma once

#include "gui/descriptions/fviewnode.h"

namespace Kestrovan {

class UColor;

// A background colour a node may hold: made when one is read, released with
// the node.
class FHeldColor {
public:
    FHeldColor() = default;
    FHeldColor(const FHeldColor&) = delete;
    FHeldColor& operator=(const FHeldColor&) = delete;
    ~FHeldColor();

    void set(const UColor& color);
    UColor* get() const { return color; }

private:
    UColor* color = nullptr;
};

class FImageNode : public FViewNode {
    KESTROVAN_TAG_NODE(FImageNode, FViewNode, 67)
public:
    // "bitmap", "collection", "style", "margins" (unchanged when absent).
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool isValid() const override { return !bitmap.isEmpty() || !collection.isEmpty(); }
    // style, margins, bitmap; the collection is not kept.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String bitmap;
    String collection;
    uint32 style = 0;
    Rect margins;
};

// "just" and "style".
class FLabelNode : public FViewNode {
    KESTROVAN_TAG_NODE(FLabelNode, FViewNode, 68)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // style, then just.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 just = 1;
    uint32 style = 0;
};

// The justification and the style share one field; "maxwidth" is written
// only when above 0 and is not in the binary form.
class FTextViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FTextViewNode, FViewNode, 69)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 just = 1;
    int32 maxwidth = -1;
};

class FBitmapScaleNode : public FViewNode {
    KESTROVAN_TAG_NODE(FBitmapScaleNode, FViewNode, 73)
public:
    // "maximum", "bitmap", "background", "style", "segmentsize", "offset".
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool isValid() const override { return !bitmap.isEmpty() && !background.isEmpty(); }
    // style, segmentsize, maximum, bitmap, background, offset.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String maximum;
    uint32 style = 0;
    String bitmap;
    String background;
    Point offset;
    int32 segmentsize = 1;
};

class FBitmapDisplayNode : public FViewNode {
    KESTROVAN_TAG_NODE(FBitmapDisplayNode, FViewNode, 74)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool isValid() const override { return !bitmap.isEmpty(); }
    // bitmap, style.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String bitmap;
    uint32 style = 0;
};

// The style holds the scroll view words and the list words; the binary form
// keeps its low 32 bits.
class FListBoxNode : public FViewNode {
    KESTROVAN_TAG_NODE(FListBoxNode, FViewNode, 77)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint64 style = 0;
};

// Its style is read and written in XML only.
class FProgressBarNode : public FViewNode {
    KESTROVAN_TAG_NODE(FProgressBarNode, FViewNode, 78)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;

    uint32 style = 0;
};

class FGraphicsViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FGraphicsViewNode, FViewNode, 80)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool isValid() const override { return !script.isEmpty(); }
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String script;
};

// "href" is widened and translated like a title.
class FLinkViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FLinkViewNode, FViewNode, 81)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool isValid() const override { return !href.isEmpty() || !name.isEmpty(); }
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String href;
};

class FScrollDisplayNode : public FViewNode {
    KESTROVAN_TAG_NODE(FScrollDisplayNode, FViewNode, 83)
public:
    // "bitmapfont", "modeval", "step" (1), "distance" (0), "rate" (0).
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // step, distance, rate, modeval; the bitmap font is not kept.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String bitmapfont;
    int32 step = 1;
    int32 distance = 0;
    String modeval;
    int32 rate = 150;
};

class FTextEditorNode : public FViewNode {
    KESTROVAN_TAG_NODE(FTextEditorNode, FViewNode, 84)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // style, int32 1 and the colour when one is held, else 0.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
    FHeldColor bgcolor;
};

class FPathSelectorNode : public FViewNode {
    KESTROVAN_TAG_NODE(FPathSelectorNode, FViewNode, 85)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
    FHeldColor bgcolor;
};

class FMatrixViewNode : public FListBoxNode {
    KESTROVAN_TAG_NODE(FMatrixViewNode, FListBoxNode, 87)
};

}  // namespace Kestrovan
