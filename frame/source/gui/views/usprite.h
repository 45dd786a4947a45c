// USprite: a picture that moves over a view without disturbing it, such as
// a drag image or a moving marker. It is drawn into a transparent overlay
// window over the view's window by a draw function that its owner
// supplies; moving clears the overlay over the view's visible area and
// draws again at the new place, so the view never redraws for it.
//
// getUncoveredRects gives, for the old and the new place of a rectangle,
// the parts of the old place that the move uncovers, for owners that draw
// straight into a view and must repaint what was under the picture.
#pragma once

#include "containers/cmobject.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UDrawPort;
class UOverlayWindow;
class UView;

class USprite : public CmObject {
    FCLASS(USprite, CmObject)

public:
    typedef void (*DrawFunction)(UDrawPort* port, USprite* sprite);

    // anchor: a point (view coordinates) whose offset from the rect's
    // top-left stays fixed; moves place the anchor.
    USprite(UView* view, const URect& rect, int32 data2, DrawFunction draw, const UPoint& anchor,
            int32 data1);
    ~USprite() override;
    USprite(const USprite&) = delete;
    USprite& operator=(const USprite&) = delete;

    // The overlay going away (2) is forgotten: the sprite goes on without
    // drawing.
    void objectUpdated(CmObject* changed, int32 message) override;
    // Copies are not offered: each sprite closes its overlay when it goes.
    CmObject* clone() const override { return nullptr; }

    // Hides, moves the anchor to the position and shows again; nothing
    // when the position is the one held.
    virtual void moveTo(void* context, const UPoint& where);
    // Draws at the sprite's rect (the arguments are not used).
    virtual void show(void* context, const URect* rect);
    // Marks the sprite hidden; the next show clears the overlay.
    virtual void hide(void* context);

    void setPosition(const UPoint& where);
    const URect& getRect() const { return rect; }
    const URect& getLimits() const { return limits; }
    const UPoint& getPosition() const { return position; }
    bool isShown() const { return shown; }
    UOverlayWindow* getOverlayWindow() const { return overlay; }
    UView* getView() const { return view; }
    int32 getData1() const { return data1; }
    int32 getData2() const { return data2; }

    // first and second: the two bands of the old rect that the new one no
    // longer covers; rest: the remainder of the old rect. The three cover
    // the old rect exactly.
    static void getUncoveredRects(const URect& oldRect, const URect& newRect, URect& first,
                                  URect& second, URect& rest);

private:
    void place(const UPoint& where);

    DrawFunction drawFunction;
    URect rect;
    URect limits{-1000000, -1000000, 1000000, 1000000};
    UPoint anchorOffset;
    UPoint position;
    bool shown = false;
    UOverlayWindow* overlay = nullptr;
    UView* view;
    int32 data1;
    int32 data2;
};

}  // namespace Kestrovan
