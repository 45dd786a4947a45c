// Keyboard focus traversal: Tab and Shift+Tab walk through every view that
// can take the focus, Left and Right Arrow through the controls of one
// group, and popups and gadgets with their controls in a grid move the focus
// geometrically. A container view can steer the focus inside itself by
// answering IFocusNavigator.
#pragma once

#include "base/funknown.h"
#include "gui/core/ukeycode.h"

namespace Kestrovan {

class UView;

class IFocusNavigator : public FUnknown {
public:
    static constexpr FUID iid{0xA9D4A813, 0x05094B36, 0x99B1F571, 0xE4E8769A};

    // The view that is to get the focus after the current focus view;
    // kNoFocus when nobody is to have it; null when the navigator has no
    // answer and the search goes on upwards.
    virtual UView* navigate(UView* focus, bool forward, bool controlsOnly, int32 mode) = 0;

protected:
    ~IFocusNavigator() = default;
};

class UFocusTraversal {
public:
    // The modes: tree order, horizontal neighbours, vertical neighbours.
    enum Mode : int32 { kTreeOrder = 0, kHorizontal = 1, kVertical = 2 };
    // The virtual keys that traverse.
    enum Key : uint8 {
        kTab = 2,
        kLeftArrow = 11,
        kUpArrow = 12,
        kRightArrow = 13,
        kDownArrow = 14,
        kPageUp = 15,
        kPageDown = 16
    };

    // "Nobody gets the focus": all bits set.
    static UView* noFocus() { return reinterpret_cast<UView*>(~uintptr_t(0)); }

    // A key that the focus view did not handle: Tab (Shift+Tab backwards)
    // over all views, Left and Right Arrow over the controls of the group;
    // with Option, Command or Control nothing. True when the focus changed
    // hands (or the temporary focus view's parent took the key).
    static bool handleFocusKey(const UKeyCode& key);
    // Moves the focus of the application; true when it changed hands.
    static bool advanceFocus(bool forward, bool controlsOnly, int32 mode);

    // The steps below the first: the view that is to get the focus after
    // focus (noFocus() from a navigator), or null for none. navigated tells
    // whether a navigator answered.
    static UView* findCandidate(UView* focus, bool forward, bool controlsOnly, int32 mode,
                                bool* navigated = nullptr);
    // Makes the view the focus through its window; noFocus() clears it.
    static void giveFocus(UView* view);
};

}  // namespace Kestrovan
