// UStandardDragFeedback: the ready-made drag feedback that writes a text
// (one or more lines) in boxes beside the mouse over the target view,
// erased by having the view redraw the area at once.
#pragma once

#include "base/fstring.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/upen.h"
#include "gui/views/udragpack.h"
#include "gui/views/uoverlaywindow.h"

namespace Kestrovan {

class UStandardDragFeedback : public IDragFeedback {
public:
    // The font "smalllabel", the brush of "listselect" and the pen of
    // "listselecttext" of the scheme (defaults without one).
    explicit UStandardDragFeedback(UScheme* scheme = nullptr);
    ~UStandardDragFeedback() override = default;

    void show(UDragPack* pack, UView* view) override;
    void hide(UDragPack* pack, UView* view) override;
    void move(UDragPack* pack, UView* view, const Point& point) override;
    // Sets the text before every drawing (the mouse in view coordinates);
    // nothing here.
    virtual void updateContent(UDragPack* pack, UView* view, const Point& where);

    void setText(const ConstString& newText) { text = newText; }
    const String& getText() const { return text; }
    const URect& getDrawnRect() const { return drawnRect; }

protected:
    void drawText(UView* view, const Point& where);

    String text;
    UFont font;
    UBrush brush;
    UPen pen;
    UPoint textOffset{2, -2};
    UOverlayDrawing overlay;
    URect drawnRect;
};

}  // namespace Kestrovan
