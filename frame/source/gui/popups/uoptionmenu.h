// UOptionMenu: a data field that shows the current entry of its value and,
// when clicked, offers all entries in a popup menu (the menu of a menu
// value, or a menu of a ranged value's states) or a popup list (list mode);
// the choice becomes the value as one bracketed user edit after the popup
// has returned. The wheel and the keys step the value.
//
// UOptionToggle steps its value on each click; UOptionPopup opens a popup
// window of its subclass instead of a menu; UPopupWindowControl offers the
// cells of a cell grid.
#pragma once

#include "gui/controls/utextdisplay.h"

namespace Kestrovan {

class UMenu;
class UMenuValue;
class USubRectView;

class UOptionMenu : public UTextDisplay {
    FCLASS(UOptionMenu, UTextDisplay)

public:
    // The option menu's style bits (the others are the text display's).
    enum OptionStyle : int32 {
        kThemeLook = 0x000001,
        kNoFocus = 0x000002,
        kNoSizeToTitle = 0x000010,
        kSmallLook = 0x000020,
        kPlainText = 0x000200,
        kNoContent = 0x002000,
        kNoArrow = 0x008000,
        kTitleMode = 0x020000,
        kRefreshItems = 0x040000,
        kMenuFlag = 0x080000,
        kListMode = 0x100000,
        kHoverLook = 0x200000,
        kTransparentLook = 0x400000,
        kMinimumEmpty = 0x800000,
    };
    // The width of the arrow area by look.
    static constexpr int32 kArrowWidth = 12, kThemeArrowWidth = 15, kSmallArrowWidth = 7;
    // The text display's background covers the text area and this much
    // beside it (the arrow's place).
    static constexpr int32 kTextAreaWidening = 15;

    // Wants the keyboard focus with a title (unless 0x2) and is then sized
    // to it (unless 0x10).
    UOptionMenu(const URect& frame, int32 style, UValue* value, const char16* title,
                int32 displayWidth);
    UOptionMenu();
    // A menu value over the menu (tag mode as given) becomes the value.
    UOptionMenu(const URect& frame, int32 style, UMenu* menu, const char16* title,
                int32 displayWidth, bool tagMode);

    // --- Overrides -------------------------------------------------------------

    // "Wheel": one step per message (skipping separators); else the text
    // display's.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    bool drawBackground(const URect& region) override;
    bool redrawRect(const URect& rect) override;
    // Opens the popup (menu mode, value menu or list).
    bool onMouseDown(const Point& where) override;
    bool onMouseMove(const Point&) override { return true; }
    bool onMouseEnter(const Point& where) override;
    bool onMouseExit(const Point& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onLooseFocus() override;
    bool drawFocus(bool focused) override;
    void onSizeChanged(const URect& oldBounds) override;
    void sizeToFit(int32 hMargin, int32 vMargin) override;
    void updateBounds() override;
    bool onMouseDownOutsideShape(const Point& where) override;
    void getText(String& text) override;
    UFont& getTextFont() override;
    bool isUserEditable() override { return true; }

    // --- Added operations ----------------------------------------------------------

    virtual UMenu* getMenu();
    // Binds a new menu value over the menu (index mode) with the old
    // value's target and tag.
    virtual void setMenu(UMenu* menu);

    // The bound value when it is a menu value, or the menu value a value
    // proxy stands for; else null.
    UMenuValue* getMenuValue();
    const URect& getMenuRect() const { return menuRect; }
    void setMenuRect(const URect& rect) { menuRect = rect; }
    bool isMenuOpen() const { return menuOpen != 0; }
    // The arrow area in the view's own coordinates (empty with 0x8000).
    URect getArrowRect();
    // Where the title goes: right of the text area and its arrow, to the
    // view's right edge; empty without a title.
    URect getTitleRect();
    void drawArrow(UDrawPort& port);
    int32 getArrowWidth() const;

protected:
    UOptionMenu(const UOptionMenu& source, ControlCopyTag tag);
    void construct(const char16* title);
    bool isTitleMode() const { return (style & kTitleMode) != 0; }
    // The right edge of the text area with its arrow area.
    int32 titleFieldEdge();
    bool isHovered();
    // The three ways of opening, at the screen point.
    void openMenuMode(UMenuValue* menuValue, const UPoint& where);
    void openValueMenu(const UPoint& where);
    void openList(UMenuValue* menuValue, const UPoint& where);
    // The field's brush or nothing for the plain look.
    void fillField(UDrawPort& port, const URect& rect);
    // A 1-pixel frame in the colour of LED-style gadgets.
    void drawLedFrame(UDrawPort& port, const URect& rect);
    // The whole frame (field, arrow, title) invalidated and, unless updates
    // are deferred, drawn.
    void redrawFrame();

    URect menuRect;
    int32 menuOpen = 0;
};

class UOptionToggle : public UTextDisplay {
    FCLASS(UOptionToggle, UTextDisplay)

public:
    // Without a value a plain on/off value.
    UOptionToggle(const URect& frame, int32 style, UValue* value, const char16* title,
                  int32 displayWidth);

    CmObject* clone() const override;
    bool drawBackground(const URect& region) override {
        return UTextDisplay::drawBackground(region);
    }
    // The maximum goes to the minimum; a plain value below its maximum to
    // the maximum; any other value steps up.
    bool onMouseDown(const Point& where) override;
    bool isUserEditable() override { return true; }

protected:
    UOptionToggle(const UOptionToggle& source, ControlCopyTag tag);
};

class UOptionPopup : public UOptionMenu {
    FCLASS(UOptionPopup, UOptionMenu)

public:
    UOptionPopup(const URect& frame, int32 style, UValue* value, const char16* title,
                 int32 displayWidth);

    // With an enabled value: openPopup's answer.
    bool onMouseDown(const Point& where) override;
    bool redrawRect(const URect& rect) override { return UView::redrawRect(rect); }
    // Opens the subclass's popup window.
    virtual bool openPopup(const Point& where) = 0;
};

class UPopupWindowControl : public UOptionMenu {
    // Its class name and class tests are the option menu's.

public:
    // Takes over the creator's reference to the grid; the value's range
    // becomes its cells.
    UPopupWindowControl(const URect& frame, const char16* title, USubRectView* grid, UValue* value);
    ~UPopupWindowControl() override;

    CmObject* clone() const override { return nullptr; }
    // The grid pops up at (0, 18); a cell becomes the value.
    bool onMouseDown(const Point& where) override;
    bool redrawRect(const URect& rect) override { return UView::redrawRect(rect); }

    USubRectView* getGrid() const { return grid; }

private:
    USubRectView* grid;
};

}  // namespace Kestrovan
