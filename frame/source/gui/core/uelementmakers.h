// The makers through which the view builder constructs the view and control
// classes of libraries that register them: one slot per class, each taking
// the class's constructor arguments (and, where a description element asks
// for more, the settings applied right after construction). A maker answers
// a new view (one reference for the caller) or null; an empty slot counts as
// null, and the builder then falls back as it does for a missing resource.
//
// Register by assigning the slot from a static initialiser (or a start-up
// procedure) of the library that holds the class:
//
//     static const bool registered = [] {
//         UElementMakers::knob = [](const URect& r, int32 style, UValue* value) -> UView* {
//             return new UKnob(r, style, value);
//         };
//         return true;
//     }();
//
// No reference passes with a value, bitmap, font or other object argument:
// a maker that keeps one takes its own. Texts are the caller's. Main thread
// only.
#pragma once

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "base/rect.h"

namespace Kestrovan {

class CmObject;
class FTagNode;
class IController;
class UBitmap;
class UColor;
class UCustomViewSettings;
class UFilmStrip;
class UFont;
class UIWizard;
class URect;
class UValue;
class UView;

struct UElementMakers {
    // --- Views -------------------------------------------------------------

    // UExpandView (rect, style, title, value), then setExpansion (the
    // expansion template's name, controller) and its id text.
    typedef UView* (*ExpandView)(const URect& rect, int32 style, const char16* title, UValue* value,
                                 const char* expandTemplate, IController* controller,
                                 const char* id);
    static inline ExpandView expandView = nullptr;
    static inline const FSlot expandViewSlot{&expandView, "UElementMakers::expandView",
                                             "kestrovan_gui_core",
                                             FSlot::filledBy("kestrovan_gui_views")};

    // URackView (rect, value); the builder then sets its margins and layout
    // when it is a URowColumn.
    typedef UView* (*RackView)(const URect& rect, UValue* value);
    static inline RackView rackView = nullptr;
    static inline const FSlot rackViewSlot{&rackView, "UElementMakers::rackView",
                                           "kestrovan_gui_core",
                                           FSlot::filledBy("kestrovan_gui_views")};

    // UBitmapScale (rect, value, maximum, style, bitmap, background, offset),
    // or without maximum when it is null; then the segment size.
    typedef UView* (*BitmapScale)(const URect& rect, UValue* value, UValue* maximum, int32 style,
                                  UBitmap* bitmap, UBitmap* background, const Point& offset,
                                  int32 segmentSize);
    static inline BitmapScale bitmapScale = nullptr;
    static inline const FSlot bitmapScaleSlot{&bitmapScale, "UElementMakers::bitmapScale",
                                              "kestrovan_gui_core",
                                              FSlot::filledBy("kestrovan_gui_controls")};

    // UBitmapDisplay (rect, value, bitmap, style).
    typedef UView* (*BitmapDisplay)(const URect& rect, UValue* value, UBitmap* bitmap, int32 style);
    static inline BitmapDisplay bitmapDisplay = nullptr;
    static inline const FSlot bitmapDisplaySlot{&bitmapDisplay, "UElementMakers::bitmapDisplay",
                                                "kestrovan_gui_core",
                                                FSlot::filledBy("kestrovan_gui_controls")};

    // UTabView or UMultiPane (rect, style), then setValue (value) and, when
    // tabWidth > 0, setTabWidth.
    typedef UView* (*PaneView)(const URect& rect, int32 style, UValue* value, int32 tabWidth);
    static inline PaneView tabView = nullptr;
    static inline const FSlot tabViewSlot{&tabView, "UElementMakers::tabView", "kestrovan_gui_core",
                                          FSlot::filledBy("kestrovan_gui_views")};
    static inline PaneView multiPane = nullptr;
    static inline const FSlot multiPaneSlot{&multiPane, "UElementMakers::multiPane",
                                            "kestrovan_gui_core",
                                            FSlot::filledBy("kestrovan_gui_views")};

    // UListBox (rect, style, title, value).
    typedef UView* (*ListBox)(const URect& rect, int32 style, const char16* title, UValue* value);
    static inline ListBox listBox = nullptr;
    static inline const FSlot listBoxSlot{&listBox, "UElementMakers::listBox", "kestrovan_gui_core",
                                          FSlot::filledBy("kestrovan_gui_lists")};

    // ULinkView::create (rect, text, link) when text is given, else
    // ULinkView (rect, link). The link view hands its URL only to the
    // link opener.
    typedef UView* (*LinkView)(const URect& rect, const char16* text, const char* link);
    static inline LinkView linkView = nullptr;
    static inline const FSlot linkViewSlot{&linkView, "UElementMakers::linkView",
                                           "kestrovan_gui_core",
                                           FSlot::filledBy("kestrovan_gui_controls")};

    // UCustomView (settings, controller, rect), then the layouter's margins.
    typedef UView* (*CustomView)(UCustomViewSettings* settings, IController* controller,
                                 const URect& rect, const Rect& margins);
    static inline CustomView customView = nullptr;
    static inline const FSlot customViewSlot{&customView, "UElementMakers::customView",
                                             "kestrovan_gui_core",
                                             FSlot::filledBy("kestrovan_gui_descriptions")};

    // UScrollDisplay: with a bitmap font (from the description) the bitmap
    // scroll display definition over it, else none and the enclosing font
    // when given; then step, distance and rate (restarting a running one).
    typedef UView* (*ScrollDisplay)(const URect& rect, UValue* value, CmObject* bitmapFont,
                                    UValue* modeValue, const char16* title, const UFont* font,
                                    int32 step, int32 distance, int32 rate);
    static inline ScrollDisplay scrollDisplay = nullptr;
    static inline const FSlot scrollDisplaySlot{&scrollDisplay, "UElementMakers::scrollDisplay",
                                                "kestrovan_gui_core",
                                                FSlot::filledBy("kestrovan_gui_controls")};

    // UTextEditorView (rect, value, style), then the background colour and
    // the font when given.
    typedef UView* (*TextEditorView)(const URect& rect, UValue* value, int32 style,
                                     const UColor* background, const UFont* font);
    static inline TextEditorView textEditorView = nullptr;
    static inline const FSlot textEditorViewSlot{&textEditorView, "UElementMakers::textEditorView",
                                                 "kestrovan_gui_core",
                                                 FSlot::filledBy("kestrovan_gui_controls")};

    // UPathSelectorView (rect, style, 0, title, browse text, value).
    typedef UView* (*PathSelectorView)(const URect& rect, int32 style, const char16* title,
                                       const char16* browseText, UValue* value);
    static inline PathSelectorView pathSelectorView = nullptr;
    static inline const FSlot pathSelectorViewSlot{
        &pathSelectorView, "UElementMakers::pathSelectorView", "kestrovan_gui_core",
        FSlot::filledBy("kestrovan_gui_app")};

    // The matrix element: a UMatrixView over the value's matrix definition
    // with the element's columns and colours; null when the value is no
    // matrix value (the controller is asked then).
    typedef UView* (*MatrixView)(UIWizard& wizard, FTagNode* element, IController* controller,
                                 UValue* value, const URect& rect);
    static inline MatrixView matrixView = nullptr;
    static inline const FSlot matrixViewSlot{&matrixView, "UElementMakers::matrixView",
                                             "kestrovan_gui_core",
                                             FSlot::filledBy("kestrovan_gui_lists")};

    // UExtensibleView (rect, value, style, child, controller, extension).
    // The child is handed over (the maker owns it, also when it answers null).
    typedef UView* (*ExtensibleView)(const URect& rect, UValue* value, int32 style, UView* child,
                                     IController* controller, const char* extension);
    static inline ExtensibleView extensibleView = nullptr;
    static inline const FSlot extensibleViewSlot{&extensibleView, "UElementMakers::extensibleView",
                                                 "kestrovan_gui_core",
                                                 FSlot::filledBy("kestrovan_gui_views")};

    // USizeHandle (rect, horizontal, vertical).
    typedef UView* (*SizeHandle)(const URect& rect, int32 horizontal, int32 vertical);
    static inline SizeHandle sizeHandle = nullptr;
    static inline const FSlot sizeHandleSlot{&sizeHandle, "UElementMakers::sizeHandle",
                                             "kestrovan_gui_core",
                                             FSlot::filledBy("kestrovan_gui_views")};

    // UScrollView (rect, style, content, header height) around the content
    // (which it takes over), bound to the values when they are given and
    // with the background colour when one is given.
    typedef UView* (*ScrollView)(const URect& rect, uint64 style, UView* content,
                                 int32 headerHeight, UValue* horizontal, UValue* vertical,
                                 const UColor* background);
    static inline ScrollView scrollView = nullptr;
    static inline const FSlot scrollViewSlot{&scrollView, "UElementMakers::scrollView",
                                             "kestrovan_gui_core",
                                             FSlot::filledBy("kestrovan_gui_controls")};

    // USeparatorView (first, second, style, bitmap) with the minimums.
    typedef UView* (*SeparatorView)(UView* before, UView* after, uint32 style, UBitmap* bitmap,
                                    int32 minTopLeft, int32 minBottomRight);
    static inline SeparatorView separatorView = nullptr;
    static inline const FSlot separatorViewSlot{&separatorView, "UElementMakers::separatorView",
                                                "kestrovan_gui_core",
                                                FSlot::filledBy("kestrovan_gui_views")};

    // UHoverPad (rect, value, style).
    typedef UView* (*HoverPad)(const URect& rect, UValue* value, int32 style);
    static inline HoverPad hoverPad = nullptr;
    static inline const FSlot hoverPadSlot{&hoverPad, "UElementMakers::hoverPad",
                                           "kestrovan_gui_core",
                                           FSlot::filledBy("kestrovan_gui_controls")};

    // --- Controls ----------------------------------------------------------

    // UHelpButton (rect, title or null, locator).
    typedef UView* (*HelpButton)(const URect& rect, const char16* title, const char* locator);
    static inline HelpButton helpButton = nullptr;
    static inline const FSlot helpButtonSlot{&helpButton, "UElementMakers::helpButton",
                                             "kestrovan_gui_core",
                                             FSlot::filledBy("kestrovan_gui_controls")};

    // URadioGroupControl (rect, flags 0x100 vertical / 0x200 horizontal,
    // string-list value, collection or null).
    typedef UView* (*RadioGroupControl)(const URect& rect, int32 flags, UValue* value,
                                        CmObject* collection);
    static inline RadioGroupControl radioGroupControl = nullptr;
    static inline const FSlot radioGroupControlSlot{
        &radioGroupControl, "UElementMakers::radioGroupControl", "kestrovan_gui_core",
        FSlot::filledBy("kestrovan_gui_controls")};
    // URadioGroup (rect, title, value, style), and adding a member control.
    typedef UView* (*RadioGroup)(const URect& rect, const char16* title, UValue* value,
                                 int32 style);
    static inline RadioGroup radioGroup = nullptr;
    static inline const FSlot radioGroupSlot{&radioGroup, "UElementMakers::radioGroup",
                                             "kestrovan_gui_core",
                                             FSlot::filledBy("kestrovan_gui_controls")};
    typedef void (*RadioGroupAdd)(UView* group, UView* control);
    static inline RadioGroupAdd radioGroupAdd = nullptr;
    static inline const FSlot radioGroupAddSlot{&radioGroupAdd, "UElementMakers::radioGroupAdd",
                                                "kestrovan_gui_core",
                                                FSlot::filledBy("kestrovan_gui_controls")};

    // UBitmapScrollBar (rect, collection, style, value, 1, 2, 4).
    typedef UView* (*BitmapScrollBar)(const URect& rect, CmObject* collection, int32 style,
                                      UValue* value);
    static inline BitmapScrollBar bitmapScrollBar = nullptr;
    static inline const FSlot bitmapScrollBarSlot{
        &bitmapScrollBar, "UElementMakers::bitmapScrollBar", "kestrovan_gui_core",
        FSlot::filledBy("kestrovan_gui_controls")};

    // URibbonSlider (rect, style, value, film strip, rotary multiplier,
    // handle or null).
    typedef UView* (*RibbonSlider)(const URect& rect, int32 style, UValue* value, UFilmStrip* strip,
                                   int32 rotaryMultiplier, UBitmap* handle);
    static inline RibbonSlider ribbonSlider = nullptr;
    static inline const FSlot ribbonSliderSlot{&ribbonSlider, "UElementMakers::ribbonSlider",
                                               "kestrovan_gui_core",
                                               FSlot::filledBy("kestrovan_gui_controls")};
    // UBitmapSlider (rect, style, value, handle, background, offset), then
    // USlider::setStripColor (strip colour).
    typedef UView* (*BitmapSlider)(const URect& rect, int32 style, UValue* value, UBitmap* handle,
                                   UBitmap* background, const Point& offset,
                                   const UColor& stripColor);
    static inline BitmapSlider bitmapSlider = nullptr;
    static inline const FSlot bitmapSliderSlot{&bitmapSlider, "UElementMakers::bitmapSlider",
                                               "kestrovan_gui_core",
                                               FSlot::filledBy("kestrovan_gui_controls")};

    // UAnimatedKnob (rect, style, value, film strip).
    typedef UView* (*AnimatedKnob)(const URect& rect, int32 style, UValue* value,
                                   UFilmStrip* strip);
    static inline AnimatedKnob animatedKnob = nullptr;
    static inline const FSlot animatedKnobSlot{&animatedKnob, "UElementMakers::animatedKnob",
                                               "kestrovan_gui_core",
                                               FSlot::filledBy("kestrovan_gui_controls")};
    // UBitmapKnob (rect, style, value, handle, background, offset).
    typedef UView* (*BitmapKnob)(const URect& rect, int32 style, UValue* value, UBitmap* handle,
                                 UBitmap* background, const Point& offset);
    static inline BitmapKnob bitmapKnob = nullptr;
    static inline const FSlot bitmapKnobSlot{&bitmapKnob, "UElementMakers::bitmapKnob",
                                             "kestrovan_gui_core",
                                             FSlot::filledBy("kestrovan_gui_controls")};
    // UKnob (rect, style, value).
    typedef UView* (*Knob)(const URect& rect, int32 style, UValue* value);
    static inline Knob knob = nullptr;
    static inline const FSlot knobSlot{&knob, "UElementMakers::knob", "kestrovan_gui_core",
                                       FSlot::filledBy("kestrovan_gui_controls")};

    // The text display family (rect, style, value, text, display width):
    // UValueBox, UOptionToggle; UOptionMenu then takes its popup rectangle.
    typedef UView* (*TextDisplay)(const URect& rect, int32 style, UValue* value, const char16* text,
                                  int32 displayWidth);
    static inline TextDisplay valueBox = nullptr;
    static inline const FSlot valueBoxSlot{&valueBox, "UElementMakers::valueBox",
                                           "kestrovan_gui_core",
                                           FSlot::filledBy("kestrovan_gui_controls")};
    static inline TextDisplay optionToggle = nullptr;
    static inline const FSlot optionToggleSlot{&optionToggle, "UElementMakers::optionToggle",
                                               "kestrovan_gui_core",
                                               FSlot::filledBy("kestrovan_gui_popups")};
    typedef UView* (*OptionMenu)(const URect& rect, int32 style, UValue* value, const char16* text,
                                 int32 displayWidth, const Rect& popup);
    static inline OptionMenu optionMenu = nullptr;
    static inline const FSlot optionMenuSlot{&optionMenu, "UElementMakers::optionMenu",
                                             "kestrovan_gui_core",
                                             FSlot::filledBy("kestrovan_gui_popups")};
    // UBitmapTextDisplay or UBitmapRotateTextDisplay (rect, style, value,
    // bitmap font, text, display width).
    typedef UView* (*BitmapTextDisplay)(const URect& rect, int32 style, UValue* value,
                                        CmObject* bitmapFont, const char16* text,
                                        int32 displayWidth);
    static inline BitmapTextDisplay bitmapTextDisplay = nullptr;
    static inline const FSlot bitmapTextDisplaySlot{
        &bitmapTextDisplay, "UElementMakers::bitmapTextDisplay", "kestrovan_gui_core",
        FSlot::filledBy("kestrovan_gui_controls")};
    static inline BitmapTextDisplay bitmapRotateTextDisplay = nullptr;
    static inline const FSlot bitmapRotateTextDisplaySlot{
        &bitmapRotateTextDisplay, "UElementMakers::bitmapRotateTextDisplay", "kestrovan_gui_core",
        FSlot::filledBy("kestrovan_gui_controls")};

    // URationalValueBox (rect, style, title, value).
    typedef UView* (*RationalValueBox)(const URect& rect, int32 style, const char16* title,
                                       UValue* value);
    static inline RationalValueBox rationalValueBox = nullptr;
    static inline const FSlot rationalValueBoxSlot{
        &rationalValueBox, "UElementMakers::rationalValueBox", "kestrovan_gui_core",
        FSlot::filledBy("kestrovan_gui_controls")};

    // UUpDownBox (rect, style, value, title).
    typedef UView* (*UpDownBox)(const URect& rect, int32 style, UValue* value, const char16* title);
    static inline UpDownBox upDownBox = nullptr;
    static inline const FSlot upDownBoxSlot{&upDownBox, "UElementMakers::upDownBox",
                                            "kestrovan_gui_core",
                                            FSlot::filledBy("kestrovan_gui_controls")};
};

}  // namespace Kestrovan
