// What the view builder holds while it builds one view or control element:
// the element, the controller, the parent, the element's rectangle (the
// builder's own copy, which default sizes may change), the bound value (one
// reference, dropped when the build ends) and the title. The helpers read
// the current scheme's metrics and controls and the description's
// resources. Internal to the builder's sources.
#pragma once

#include <string>

#include "base/fstring.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class FTagNode;
class FViewNode;
class IController;
class UBitmap;
class UFont;
class UIDescription;
class UIWizard;
class UScheme;
class UValue;
class UView;

namespace WizardElements {

// The scheme metrics the rows use for default sizes.
enum Metric : int32 {
    kButtonHeight = 1,
    kButtonWidth = 2,
    kDataFieldHeight = 3,
    kDataFieldWidth = 4,
    kScrollBarWidth = 6,
    kRadioButtonHeight = 8,
    kCheckBoxHeight = 9,
};

// The scheme control kinds.
enum ControlKind : int32 {
    kTextButtonKind = 0,
    kCheckBoxKind = 2,
    kRadioButtonKind = 3,
    kScrollBarKind = 4,
    kSliderKind = 5,
    kKnobKind = 6,
    kSwitchKind = 7,
    kProgressBarKind = 8,
};

struct ElementBuild {
    ElementBuild(UIWizard& wizard, FTagNode* element, IController* controller, UView* parent);
    ~ElementBuild();
    ElementBuild(const ElementBuild&) = delete;
    ElementBuild& operator=(const ElementBuild&) = delete;

    FViewNode* node() const;
    UIDescription* description() const;
    // The title, or null when it is empty ("no title").
    const char16* titleOrNull() const { return title.isEmpty() ? nullptr : title.chars16(); }
    const char16* titleText() const { return title.isEmpty() ? u"" : title.chars16(); }
    // The current scheme: the override while one is set, else the main one.
    static UScheme* scheme();
    static int32 metric(int32 index);
    // A rectangle without extent takes the metric's extent (0: none).
    void defaultSize(int32 widthMetric, int32 heightMetric);
    // A new scheme control (the caller's), or null.
    UView* schemeControl(int32 kind, const URect& frame, int32 style, const char16* text) const;
    // The bitmap resource of the name, expanded (not translating) when asked.
    UBitmap* bitmap(const String& name, bool expand) const;
    // The text expanded, as 16-bit text or as UTF-8.
    String expanded16(const String& text, bool translating) const;
    std::string expanded8(const String& text, bool translating) const;
    // The enclosing font into font; false when there is none.
    bool enclosingFont(UFont& font) const;

    UIWizard& wizard;
    FTagNode* element;
    IController* controller;
    UView* parent;
    int32 tag;
    URect rect;
    URect freshRect;
    UValue* value = nullptr;
    String title;
};

// The rectangle of a view node: x, y, x + width, y + height.
URect rectOf(const FViewNode& node);
// The element rows: the view and layout elements, and the control elements.
UView* constructViewElement(ElementBuild& build);
UView* constructControlElement(ElementBuild& build);

}  // namespace WizardElements
}  // namespace Kestrovan
