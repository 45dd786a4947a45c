// The view element nodes of containers and layouts: separators, alignment
// and alternative views, expandable and extensible views, row-column views
// and racks, frame decorations, multi-panes, scroll views, custom views,
// size handles and hover pads. Each adds its own attributes and binary
// fields after the common ones of FViewNode.
#pragma once

#include "gui/descriptions/fviewnode.h"

namespace Kestrovan {

class UColor;

class FSeparatorViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FSeparatorViewNode, FViewNode, 40)
public:
    // "style", "bitmap", "min-topleft", "min-bottomright".
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // style, min-topleft, min-bottomright, bitmap; false when a part fails.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
    int32 minTopLeft = 35;
    int32 minBottomRight = 35;
    String bitmap;
};

class FAlignViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FAlignViewNode, FViewNode, 48)
public:
    // "group", "style" (no known word: 3, centred both ways).
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // group, style.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 3;
    String group;
};

class FAlternateViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FAlternateViewNode, FViewNode, 49)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
};

class FExpandViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FExpandViewNode, FViewNode, 70)
public:
    // "style", "expandtemplate", "id".
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
    String expandtemplate;
    String id;
};

// The margins of a row-column view or a custom view: left and top, right and
// bottom; given as four numbers, or as a size expression evaluated when the
// description is prepared.
struct FViewSpacing {
    Point leftTop;
    Point rightBottom;
    String expression;

    void read(CmContainer* attributes);
    String getText() const;
    // Evaluates a pending expression into the margins; empties it either way.
    void resolve(FViewNode* node);
};

class FRowColumnNode : public FViewNode {
    KESTROVAN_TAG_NODE(FRowColumnNode, FViewNode, 71)
public:
    static constexpr uint32 kVertical = 0x2;

    // "style", "spacing", and "rowheight" for a vertical style, else
    // "colwidth".
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // The spacing expression first, then as every view node.
    void prepare() override;
    // style (high word 0, low word), the two margin points, the row height
    // or column width; false when a point fails.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
    FViewSpacing spacing;
    // The row height of a vertical layout, else the column width.
    int32 rowheight = -1;
};

class FRackViewNode : public FRowColumnNode {
    KESTROVAN_TAG_NODE(FRackViewNode, FRowColumnNode, 72)
};

// The frame kind is a choice of the decoration words (0 "workarea"); the
// background colour is kept as text for the builder.
class FFrameDecorNode : public FViewNode {
    KESTROVAN_TAG_NODE(FFrameDecorNode, FViewNode, 75)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // style only.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    int32 style = 0;
    String bgcolor;
};

class FMultiPaneNode : public FViewNode {
    KESTROVAN_TAG_NODE(FMultiPaneNode, FViewNode, 76)
public:
    // "style" (missing: 0), "tabwidth".
    void readAttributes(CmContainer* attributes) override;
    // "style" as the one word of the whole value, "tabwidth".
    void writeAttributes(CmContainer* attributes) override;
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 2;
    int32 tabwidth = -1;
};

// Writes only the common attributes; the margins are not in the binary form.
class FCustomViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FCustomViewNode, FViewNode, 82)
public:
    void readAttributes(CmContainer* attributes) override;
    void prepare() override;

    FViewSpacing spacing;
};

class FScrollViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FScrollViewNode, FViewNode, 86)
public:
    FScrollViewNode() = default;
    ~FScrollViewNode() override;

    // "style" (ORed into the value), "horizontal-value", "vertical-value",
    // "child", "bgcolor" (written only when a colour is held).
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // style, the three texts, a colour (without a background colour the
    // named colour 1); false at the first part that fails.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    // Takes a new colour of the channels, dropping the one held.
    void setBackground(const UColor& color);

    uint32 style = 0;
    String horizontalValue;
    String verticalValue;
    String child;
    UColor* bgcolor = nullptr;
};

// The base template, the extension template and a style (an edge and the
// options); valid only with all three.
class FExtensibleViewNode : public FViewNode {
    KESTROVAN_TAG_NODE(FExtensibleViewNode, FViewNode, 90)
public:
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    bool isValid() const override { return !base.isEmpty() && !extension.isEmpty() && style != 0; }
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
    String base;
    String extension;
};

class FSizeHandleNode : public FViewNode {
    KESTROVAN_TAG_NODE(FSizeHandleNode, FViewNode, kSizeHandle)
};

class FHoverPadNode : public FViewNode {
    KESTROVAN_TAG_NODE(FHoverPadNode, FViewNode, kHoverPad)
public:
    void readAttributes(CmContainer* attributes) override;
    // The words are appended with "|" to a "style" the element has.
    void writeAttributes(CmContainer* attributes) override;
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    uint32 style = 0;
};

}  // namespace Kestrovan
