// UAlignView: a container that positions its first child inside itself:
// centred, at the right or bottom edge, or where it already lies. It can grow
// to hold that child, close the child when it does not fit, or, holding
// exactly two children, give the second the room the first leaves free. The
// alignment is applied again whenever a child is added, a child asks for a
// new frame, or the view's size changes.
#pragma once

#include "gui/views/uview.h"

namespace Kestrovan {

class UAlignView : public UView {
    FCLASS(UAlignView, UView)

public:
    // The style bits, with the words of the descriptions.
    enum Style : uint32 {
        kHCenter = 0x1,         // "hcenter"
        kVCenter = 0x2,         // "vcenter"
        kRight = 0x4,           // "right" (unless centred horizontally)
        kBottom = 0x8,          // "bottom" (unless centred vertically)
        kHideClipped = 0x10,    // "hideclipped"
        kHAdjust = 0x20,        // "hadjust"
        kVAdjust = 0x40,        // "vadjust"
        kResizeToChild = 0x80,  // "resizeToChild"
    };

    // The frame, no title, the style; the group named (none when null).
    UAlignView(const URect& frame, uint32 style, const char* group = nullptr);

    uint32 getStyle() const { return style; }
    uint32 getGroup() const { return group; }
    // The group becomes the hash of the name.
    void setGroup(const char* name);
    // True when the name's hash is the group's.
    bool isGroup(const char* name) const;
    // Applies the style to the children.
    void realign();

    bool addView(UView* child) override;
    void onSizeChanged(const URect& oldBounds) override;
    bool onChildSizeRequest(UView* child, const URect& frame, bool redraw) override;
    CmObject* clone() const override;

protected:
    // The copy of clone: the view, style and group.
    UAlignView(const UAlignView& source, CopyTag);

private:
    static uint32 hashName(const char* name);

    uint32 style = 0;
    uint32 group = 0;
};

}  // namespace Kestrovan
