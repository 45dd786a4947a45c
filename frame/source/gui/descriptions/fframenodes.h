// The template and layout frame nodes: 'template' (a view element that is
// the top of a built view tree, with the settings of the window it opens in,
// and the window shape the builder makes for it) and the frames 'frame',
// 'row' and 'col' that lay their children out in columns and rows.
#pragma once

#include "gui/descriptions/fviewnode.h"

namespace Kestrovan {

class CmObject;

class FTemplateNode : public FViewNode {
    KESTROVAN_TAG_NODE(FTemplateNode, FViewNode, kTemplate)
public:
    FTemplateNode() = default;
    ~FTemplateNode() override;

    // The view attributes, then "background", "shape", "scheme", "buttons"
    // (low 8 bits), "style" (the first window-kind word in table order, ORed
    // with every window-option word), "background-style", "view-style",
    // "sizelimit" (unchanged when missing or malformed) and "help".
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // The view part, background, shape, scheme, buttons (1 byte), style
    // (uint32), help. False when the view part or one of the three strings
    // fails. Window kind, background and view styles and the size limits
    // are not kept.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;
    // The template itself.
    FViewNode* getTemplateNode() const override { return const_cast<FTemplateNode*>(this); }

    // Keeps a reference of its own on the object (null clears) and drops
    // the one held on the previous object.
    void setShapeObject(CmObject* object);
    CmObject* getShapeObject() const { return shapeObject; }

    String background;
    String shape;
    String scheme;
    uint8 buttons = 0;
    uint32 style = 0;
    uint32 windowKind = 0;
    uint32 backgroundStyle = 0;
    uint32 viewStyle = 0;
    String help;
    Rect sizelimit;

private:
    CmObject* shapeObject = nullptr;
};

// 'frame' and 'col' lay their children out one below the other, 'row' side
// by side; the orientation comes from the tag, never from the style.
class FFrameNode : public FTagNode {
    KESTROVAN_TAG_NODE(FFrameNode, FTagNode, kFrame)
public:
    // "name", "data", "width", "height" (unchanged when missing), "margin"
    // and "spacing" (the default scheme's "margin" when missing), "attach",
    // "style" (without the orientation bits 0x1 and 0x2), "title".
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // name, data, width, height, margin, spacing (int32), style (uint32);
    // false when name or data fails. Attach and title are not kept.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    static constexpr uint32 kOrientationBits = 0x3;

    int32 width = 0;
    int32 height = 0;
    int32 margin = 0;
    int32 spacing = 0;
    uint32 attach = 0;
    uint32 style = 0;
    String title;
};

class FFrameRowNode : public FFrameNode {
    KESTROVAN_TAG_NODE(FFrameRowNode, FFrameNode, kRow)
};

class FFrameColNode : public FFrameNode {
    KESTROVAN_TAG_NODE(FFrameColNode, FFrameNode, kCol)
};

}  // namespace Kestrovan
