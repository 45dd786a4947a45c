// FViewNode: the base of every view and control element and of 'template'
// (tag 45). It keeps what all views have in common: the element's place and
// extent (size), the sides it stays attached to, a title and a tooltip, a
// command, a cursor name and the no-focus flag.
//
// A "size" may be arithmetic over scheme metrics ("scheme.buttonheight"),
// defined constants ("def.width") and the edges of other views of the same
// template ("findNext.bottom+5"); such a size is kept as the size expression
// and evaluated when the description is prepared.
#pragma once

#include "base/rect.h"
#include "gui/descriptions/ftagnode.h"

namespace Kestrovan {

class URect;

class FViewNode : public FTagNode {
    KESTROVAN_TAG_NODE(FViewNode, FTagNode, kView)
public:
    struct Size {
        int32 x = 0;
        int32 y = 0;
        int32 width = 0;
        int32 height = 0;
    };
    // The attach flags.
    enum Attach : uint32 {
        kAttachLeft = 0x100,
        kAttachTop = 0x200,
        kAttachRight = 0x400,
        kAttachBottom = 0x800,
        kAttachAll = 0xF00
    };
    // References between views nest at most this deep.
    static constexpr int32 kMaxSizeDepth = 10;

    // "name", "data", "size" (plain, else "rect", else kept as the size
    // expression), "attach", "title" and "tip" (widened, translated while
    // kTranslateTitles is set), "command", "cursor", "focus".
    void readAttributes(CmContainer* attributes) override;
    // The same in that order, also when empty: "size" empty when all four
    // are 0; "focus" ("no") only when the no-focus flag is set.
    void writeAttributes(CmContainer* attributes) override;
    // Resolves the size (depth 0), then prepares the children.
    void prepare() override;
    // name, data, x, y, width, height, attach, title, tip, cursor, command;
    // false at the first string that fails. The size expression and the
    // no-focus flag are not kept.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    // The nearest 'template' above the node; null when there is none. A
    // template answers itself.
    virtual FViewNode* getTemplateNode() const;
    // Evaluates a pending size expression into the fields and empties it;
    // false only beyond the depth limit. A failed evaluation changes nothing.
    virtual bool resolveSize(int32 depth);

    // The rectangle of the expression's four parts (left, top, width,
    // height) as node sees them; false for an empty expression, beyond the
    // depth limit, or when a view referred to cannot be resolved.
    static bool evaluateSizeExpression(FViewNode* node, const char* expression, Rect& rect,
                                       int32 depth);

    // A new rectangle (one reference for the caller): x, y, x + width,
    // y + height.
    URect* getRect() const;
    // "left", "top", "right", "bottom", "width", "height"; 0 for another word.
    int32 getEdge(const char* word) const;
    // The node's rectangle; when it is empty, the union of the bounding
    // rectangles of the view elements below.
    Rect getBoundingRect() const;
    bool hasNoFocus() const { return focus != 0; }

    Size size;
    String sizeExpression;
    uint32 attach = 0;
    String title;
    String tip;
    String command;
    String cursor;
    int32 focus = 0;
};

// The title syntax of description texts: the 8-bit text widened in the
// process code page and, while kTranslateTitles is set, translated.
String readTitleText(const char* text);
// The same into a field: the field ends as assigning readTitleText(text)
// would leave it, without the string in between.
void assignTitleText(String& field, const char* text);

}  // namespace Kestrovan
