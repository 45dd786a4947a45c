// UValueBox: the numeric entry field. A text edit bound to a value that
// shows the value's text and changes the value without typing: a step zone
// at its right edge (upper half up, lower half down, repeating while held),
// clicks and drags in the field as the process-wide mouse mode says, the
// wheel, the arrow and page keys, and a popup slider. An optional value bar
// under the text shows the normalised value.
//
// URationalValueBox: the entry field of a rational value, a text field
// between two up-down boxes: the left one steps the numerator, the right one
// the denominator.
#pragma once

#include "base/fslotregistry.h"
#include "gui/controls/utextedit.h"

namespace Kestrovan {

class UDrawPort;
class UUpDownBox;
class URationalValue;

class UValueBox : public UTextEdit {
    FCLASS(UValueBox, UTextEdit)

public:
    // The style bits a value box reads (with the text edit's).
    enum : int32 {
        kFramed = 0x1,                  // the field's frame (the text display's border)
        kNoSizeToTitle = 0x10,          // the constructor does not fit the box to its title
        kSmall = 0x20,                  // 7-pixel step zone without faces
        kNoBarClear = 0x200,            // the bar's strip is not cleared first
        kNoStepZone = 0x100000,         // "no-updown"
        kPopupBelow = 0x200000,         // "popup-slider" (mouse mode 0)
        kPopupBeside = 0x400000,        // "popup-verti-slider" (mouse mode 0)
        kNoOptionSlider = 0x800000,     // "no-slider": Option-click opens no slider
        kValueBar = 0x1000000,          // "horiz-valuebar"
        kBarFromCentre = 0x2000000,     // "bilinear"
        kCloseAfterChange = 0x4000000,  // "close-after-change"
    };
    // The mouse modes.
    enum MouseMode : int32 { kTextInput = 0, kClickSteps = 1, kDragSteps = 2 };
    // Geometry.
    static constexpr int32 kStepZoneWidth = 13;
    static constexpr int32 kSmallStepZoneWidth = 7;
    static constexpr int32 kValueBarHeight = 7;
    // The step zone repeats at once, after 200 ms, then every 50 ms.
    static constexpr int32 kZoneFirstRepeat = 200;
    static constexpr int32 kZoneRepeat = 50;
    // Mouse mode 1 pauses 300 ms before the second step, 100 ms before the
    // third and 30 ms before every later one.
    static constexpr int32 kClickPauses[3] = {300, 100, 30};
    // The preference's defaults section, key and id.
    static constexpr const char* kPreferenceSection = "UValueBox";
    static constexpr const char* kPreferenceKey = "Mouse Mode";
    static constexpr int32 kPreferenceId = 123;

    // Without a value a fresh integer value 0..100 is bound.
    UValueBox(const URect& frame, const char16* title, UValue* value, int32 style,
              int32 displayWidth = 0);
    // Binds a fresh integer value (min, max) set to initial; nobody hears
    // that setting.
    UValueBox(const URect& frame, const char16* title, int32 initial, int32 min, int32 max,
              int32 style, int32 displayWidth = 0);

    // --- Overrides -----------------------------------------------------------

    // With the value bar, a change of the value redraws the bar at once.
    void objectUpdated(CmObject* changed, int32 message) override;
    // "Wheel" steps once; every other message goes to the text edit.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    bool drawBackground(const URect& region) override;
    bool onMouseDown(const Point& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool wantsFocus() override;
    bool drawFocus(bool) override { return true; }
    void sizeToFit(int32 hMargin, int32 vMargin) override;
    void updateBounds() override;
    // The step zone and the value bar (frame coordinates).
    bool onMouseDownOutsideShape(const Point& where) override;
    bool isUserEditable() override { return true; }

    // --- Own operations ------------------------------------------------------

    // Moves the value by n steps: normalised hundredths for a wide range
    // that is not stepped, else increments or decrements.
    void step(int32 n);
    void beginEditIfBracketed();
    // The end of an edit; with "close-after-change" the window is asked to
    // close.
    void finishEdit();
    // Below: a horizontal slider under the text; else a vertical one beside
    // it.
    void openPopupSlider(bool below);
    // pressed: 0 none, 1 the upper half, 2 the lower half.
    void drawStepArrows(UDrawPort& port, int32 pressed);
    void drawValueBar(UDrawPort& port);

    // The zone (frame coordinates), empty with "no-updown".
    URect getStepZone() const;
    // The value bar and the handle in it (frame coordinates).
    URect getValueBarRect();
    URect getBarHandleRect();

    // Adds the "Mouse Mode" preference when a preference manager exists.
    static void registerPreference();
    // The preference's change callback: applying copies the list index into
    // the mouse mode, refreshing writes the mode into the list.
    static void onMouseModeChanged(UValue* listValue, int32 direction);
    // The translated choice of the preference for a mode, in mode order.
    static const char16* getMouseModeName(int32 mode);

protected:
    UValueBox(const UValueBox& source, ControlCopyTag tag) : UTextEdit(source, tag) {}
    void init();
    bool isReversed() const;
    int32 zoneWidth() const { return (style & kSmall) ? kSmallStepZoneWidth : kStepZoneWidth; }
    // The data-field border less one in the framed normal look, else 0.
    int32 ledWidening();
    // The running loops of a press.
    void repeatByPosition(const Point& start);
    void repeatClicks(int32 buttons);
    void dragSteps();
    void trackStepZone(const Point& where);
};

class URationalValueBox : public UTextDisplay {
    FCLASS(URationalValueBox, UTextDisplay)

public:
    // The tags of the two up-down boxes' values.
    static constexpr int32 kNumeratorTag = 6;
    static constexpr int32 kDenominatorTag = 7;

    // Without a value a fresh rational value is bound.
    URationalValueBox(const URect& frame, const char16* title, int32 style, UValue* value);

    // The value's changes and the up-down boxes' edits.
    void objectUpdated(CmObject* changed, int32 message) override;
    // The text display with the three child references (the children are
    // not copied).
    CmObject* clone() const override;
    // The children draw; the box draws no text of its own.
    void drawContent(const URect& region) override { UView::drawContent(region); }
    bool redrawRect(const URect&) override { return true; }
    void setStyle(int32 newStyle) override;
    bool isUserEditable() override { return true; }
    void setFont(const UFont& font) override;
    void setJustification(uint8 flags) override;
    void setBackground(const UBrush& brush) override;

    // The rational value: the bound one, or the subject of a bound proxy;
    // null when neither.
    URationalValue* getRational() const;
    UTextEdit* getTextField() const { return textField; }
    UUpDownBox* getNumeratorBox() const { return leftBox; }
    UUpDownBox* getDenominatorBox() const { return rightBox; }

protected:
    URationalValueBox(const URationalValueBox& source, ControlCopyTag tag);
    void createChildren();

    UTextEdit* textField = nullptr;
    UUpDownBox* leftBox = nullptr;
    UUpDownBox* rightBox = nullptr;
};

// The process-wide mouse mode of the value boxes (2 at start) and the
// preference manager's entry, which the preferences install: it adds a list
// preference (section, key, title, id, list value, change callback,
// category path of two names). Main thread only.
namespace ValueBoxGlobals {
inline int32 mouseMode = UValueBox::kDragSteps;
typedef void (*PreferenceAdder)(const char* section, const char* key, const char16* title, int32 id,
                                UValue* list, void (*changed)(UValue* list, int32 direction),
                                const char* category, const char* subcategory);
inline PreferenceAdder addPreference = nullptr;
inline const FSlot addPreferenceSlot{&addPreference, "ValueBoxGlobals::addPreference",
                                     "kestrovan_gui_controls",
                                     FSlot::filledBy("kestrovan_edit_preferences")};
}  // namespace ValueBoxGlobals

}  // namespace Kestrovan
