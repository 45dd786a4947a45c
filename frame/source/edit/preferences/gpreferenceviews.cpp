// The editing views of the value preferences, one per kind, each bound to
// the preference's edit copy.
#include "containers/translatedstring.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/preferences/gpreferencesupport.h"
#include "edit/preferences/gpreferencevalue.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextdisplay.h"
#include "gui/controls/utextedit.h"
#include "gui/controls/uvaluebox.h"
#include "gui/popups/uoptionmenu.h"
#include "gui/values/uvalue.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

TranslatedString minText{u"min", {}};
TranslatedString maxText{u"max", {}};

UScheme* currentScheme() {
    return UScheme::getCurrent(UScheme::mainScheme);
}

// Null without a scheme, so callers must test the result before they use it as a view.
UView* schemeControl(int32 kind, const URect& frame, int32 style, UValue* value,
                     const char16* title) {
    UScheme* scheme = currentScheme();
    return scheme ? scheme->createControl(kind, frame, style, value, title) : nullptr;
}

// The field's width when the title takes the area given; -1 lets the
// control compute it.
int32 fieldWidth(const URect& rect, int32 titleArea) {
    // With a label width of 80 and a title area of twice that, a rectangle 300 wide leaves 140 for
    // the field, and one 150 wide gives -1.
    const int32 width = rect.getWidth() - titleArea;
    return width > 0 ? width : -1;
}

ULabel* tinyLabel(const URect& frame, const char16* text, int32 alignment) {
    auto* label = new ULabel(frame, text, alignment, 0);
    if (UScheme* scheme = currentScheme()) {
        const int32 fontIndex = UScheme::findFont("tinylabel");
        const int32 colourIndex = UScheme::findColor("labelcolor");
        // The colour is part of the font, so it is set on a local copy and takes effect only when
        // the scheme has the tiny font. Otherwise the label keeps its own font and colour.
        if (fontIndex >= 0) {
            UFont font(scheme->getFont(fontIndex));
            if (colourIndex >= 0)
                font.setColor(scheme->getColor(colourIndex));
            label->setFont(font);
        }
    }
    return label;
}

// A view holding the children, sized to fit them.
UView* group(const URect& rect, std::initializer_list<UView*> children) {
    auto* holder = new UView(rect, nullptr);
    for (UView* child : children)
        if (child)
            holder->addView(child);
    holder->sizeToFit(0, 0);
    return holder;
}

}  // namespace

// createView prepares the edit copy before it calls this, and the controls depend on that order.
// The result can be null, for an unknown kind or for a check box or button without a scheme.
UView* GPreferenceValue::createKindView(const URect& r) {
    const int32 W = GPreferenceManager::getLabelWidth();
    const char16* name = title.chars16();
    const char16* unit = unitText.isEmpty() ? nullptr : unitText.chars16();
    switch (kind) {
        case kOnOff: {
            // The check box takes its height from the scheme, not from the rectangle, so a taller
            // row does not stretch it.
            const int32 cbh = preferenceMetric("checkboxheight", 16);
            return schemeControl(2, URect(r.left, r.top, r.right, r.top + cbh), 0, editValue, name);
        }
        case kText:
        case kPassword: {
            UTextEdit* edit =
                kind == kText ? new UTextEdit(r, 1, editValue, name, fieldWidth(r, 2 * W))
                              : new UPasswordDisplay(r, 1, editValue, name, fieldWidth(r, 2 * W));
            if (unit)
                edit->setUnits(unit);
            return edit;
        }
        case kList:
            return new UOptionMenu(r, 0x10001, editValue, name, fieldWidth(r, 2 * W));
        case kNumber: {
            // A number field sets aside one label width for its title where text and list fields
            // set aside two: at 80, a rectangle 300 wide leaves 220 instead of 140.
            auto* box = new UValueBox(r, name, editValue, 1, fieldWidth(r, W));
            if (unit)
                box->setUnits(unit);
            return box;
        }
        case kSlider: {
            const int32 h = r.getHeight();
            // With a label width of 80 this is 134: the minimum label covers 0 to 20, the slider
            // 20 to 134 and the maximum label 137 to 157, with the title starting at 157. These
            // positions count from the holder's corner, not the page's.
            const int32 sliderRight = 2 * W - 26;
            UView* slider =
                schemeControl(5, URect(20, 0, sliderRight, h), 0x408, editValue, nullptr);
            UView* low = tinyLabel(URect(0, 0, 20, h), TranslatedString::get(minText), 2);
            UView* high = tinyLabel(URect(sliderRight + 3, 0, sliderRight + 23, h),
                                    TranslatedString::get(maxText), 1);
            UView* label = nullptr;
            // A row too narrow for the title goes without it; at a label width of 80 it has to be
            // wider than 144.
            if (r.getWidth() > sliderRight + 10)
                label = new ULabel(URect(sliderRight + 23, 0, r.getWidth(), h), name, 1, 0);
            return group(r, {low, slider, high, label});
        }
        case kFramedSlider: {
            const int32 m = preferenceMetric("margin", 4);
            const int32 h = r.getHeight();
            auto* frame = new UFrame(URect(0, 0, r.getWidth(), h), 3);
            frame->setTitle(name);
            if (UView* slider =
                    schemeControl(5, URect(m, m, m + 2 * W, m + h), 0x408, editValue, nullptr))
                frame->addView(slider);
            // The read-out is bound to the same edit copy as the slider, so both show one number.
            // With margin 4, height 20 and label width 80, the slider lies at 4, 4 to 164, 24 and
            // the read-out directly below it, from 24 to 48.
            frame->addView(new UTextDisplay(URect(m, m + h, m + 2 * W, 2 * m + 2 * h), 0x202,
                                            editValue, nullptr, 0));
            // The frame was made only one row high, so it must be fitted after both children are
            // in, or the read-out would lie outside it.
            frame->sizeToFit(m, 0);
            return group(r, {frame});
        }
        case kButton: {
            const int32 bw = preferenceMetric("buttonwidth", 80);
            const int32 bh = preferenceMetric("buttonheight", 20);
            UView* button =
                schemeControl(0, URect(r.left, r.top, r.left + bw, r.top + bh), 0, editValue, name);
            if (button) {
                // The metric width is only a starting size: the button is then fitted to its
                // content and attached to the left.
                button->setAttachFlags(UView::kAttachLeft);
                button->sizeToFit(0, 0);
            }
            return button;
        }
        default:
            return nullptr;
    }
}

}  // namespace Kestrovan
