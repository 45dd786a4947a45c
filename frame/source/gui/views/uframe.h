// UFrame: the decoration view of the descriptions ("decor"). It draws one of
// the scheme's standard elements behind its children (a group frame with a
// title, a dialog frame, a solid or framed rectangle, a separator), insets
// its content area inside the drawn border and under the title, and can be
// invisible or serve only to swallow mouse presses or wheel turns. The
// element's look is the scheme's; the frame chooses the element and supplies
// the brush, the title and the rectangle.
#pragma once

#include "gui/graphics/ubrush.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class UFrame : public UView {
    FCLASS(UFrame, UView)

public:
    // The frame styles, with the words of the descriptions. Every style but
    // kInvisible goes to the scheme as its element code.
    enum Style : int32 {
        kWorkArea = 0,         // "workarea"
        kDialogFrame = 2,      // "dialogframe"
        kGroupFrame = 3,       // "groupframe"
        kTopTabInactive = 14,  // "toptab-inactive"
        kSeparator = 17,       // "separator"
        kSolidRect = -1,       // "solidrect"
        kSolidRoundRect = -2,  // "solidroundrect"
        kFrameRect = -3,       // "framerect"
        kInvisible = -4,       // "invisible"
        kMouseDownTrue = -5,   // "mousedowntrue"
        kWheelMoveTrue = -6,   // "wheelmovetrue"
    };
    // The scheme's brush of the window background ("windowback").
    static constexpr int32 kDefaultBrush = 17;

    // The brush is a copy of the scheme's "windowback" brush.
    UFrame(const URect& frame, int32 style, const char* title = nullptr);
    // The brush is a copy of the scheme's brush of the index.
    UFrame(const URect& frame, int32 style, int32 colorIndex, const char* title);

    int32 getStyle() const { return style; }
    const UBrush& getBrush() const { return brush; }
    // Copies the brush into the frame's.
    void setBrush(const UBrush& newBrush);
    // Resizes the frame so that its content area gets the rectangle's size;
    // nothing when it has that size already.
    void setContentSize(const URect& size, bool redraw);

    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    bool drawBackground(const URect& region) override;
    const UBrush* getBackgroundColor() override;
    bool onMouseDown(const Point& where) override;
    void setTitle(const char16* text) override;
    void updateBounds() override;

protected:
    // The copy of clone: view, style and brush.
    UFrame(const UFrame& source, CopyTag);

private:
    // The view's scheme, or the main one while the frame has no parent.
    UScheme* frameScheme();

    int32 style = 0;
    UBrush brush;
};

}  // namespace Kestrovan
