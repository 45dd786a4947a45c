/*
 * Builds and runs a modal colour picker whose controls all show one colour. build() lays out the
 * controls and makes this dialog the target of their values, so changes arrive in objectUpdated(),
 * which brings the other controls into step. The rows hold 8-bit levels, while colours hold 16-bit
 * components. baseColor keeps the mix of red, green and blue while the brightness changes, and
 * brightnessGuard stops the component rows from replacing it meanwhile. The selector is written
 * through writeBack() alone, on OK or Apply.
 */
#include "gui/app/ucolorselectordialog.h"

#include <algorithm>

#include "containers/translatedstring.h"
#include "gui/app/uschememetric.h"
#include "gui/controls/ucolorcell.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/uslider.h"
#include "gui/controls/utextedit.h"
#include "gui/controls/uvaluebox.h"
#include "gui/core/ucolorselectorface.h"
#include "gui/graphics/ucolorselector.h"
#include "gui/values/ufurthervalues.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

TranslatedString dialogTitle{u"Color Selector", {}};
TranslatedString standardLabel{u"Standard Colors", {}};
TranslatedString valueLabel{u"Value", {}};
TranslatedString redLabel{u"Red", {}};
TranslatedString greenLabel{u"Green", {}};
TranslatedString blueLabel{u"Blue", {}};
TranslatedString okLabel{u"OK", {}};
TranslatedString applyLabel{u"Apply", {}};
TranslatedString cancelLabel{u"Cancel", {}};

[[maybe_unused]] constexpr uint32 kDialogStyle = 0xd0;
constexpr int32 kSliderStyle = 0x400;
constexpr int32 kTextStyle = 3;

// Set while the brightness row rewrites red, green and blue.
bool brightnessGuard = false;

// Runs during static initialization and puts run() behind the core's function pointer, so the core
// can open this dialog without including its header.
const bool installed = [] {
    ColorSelectorFace::runDialog = &UColorSelectorDialog::run;
    return true;
}();

// Colour index 1 is white, so its red component is the top of the 16-bit scale: 65280, which makes
// exactly 256 per level.
int32 white16() {
    return UColor(int32(1)).red;
}

int32 largestOf(const UColor& colour) {
    return std::max({int32(colour.red), int32(colour.green), int32(colour.blue)});
}

bool isBlack(const UColor& colour) {
    return colour.red == 0 && colour.green == 0 && colour.blue == 0;
}

URect withHeight(const URect& r, int32 height) {
    return URect(r.left, r.top, r.right, r.top + height);
}

}  // namespace

// Level 128 gives 128 * 65280 / 255 = 32768. Adding 0.5 before the cast rounds to nearest for
// levels of zero or more.
int32 UColorSelectorDialog::toComponent(int32 level) {
    return static_cast<int32>(level * white16() / 255.0 + 0.5);
}

// The modes differ for components between two levels: 33023 / 256 is about 128.996, which gives
// 129 with nearest and 128 without.
int32 UColorSelectorDialog::toLevel(int32 component, bool nearest) {
    const double level = component * 255.0 / white16();
    return static_cast<int32>(nearest ? level + 0.5 : level);
}

int32 UColorSelectorDialog::brightnessOf(const UColor& colour, bool nearest) {
    return toLevel(largestOf(colour), nearest);
}

UColorSelectorDialog::UColorSelectorDialog(const URect& frame, UColorSelector* selector)
    : UModalDialog(frame, kDialogStyle, TranslatedString::get(dialogTitle)),
      selector(selector),
      baseColor(int32(1)) {
    build();
}

UColorSelectorDialog::~UColorSelectorDialog() {
    for (UValue* value : std::initializer_list<UValue*>{brightness, red, green, blue,
                                                         standardIndex, colorText})
        if (value)
            value->dropReference();
}

// Edits not yet applied are not carried over: the new dialog starts from the colour the selector
// has now.
CmObject* UColorSelectorDialog::clone() const {
    return new UColorSelectorDialog(frame, selector);
}

// Runs once, from the constructor. The values are filled before their setTarget(), so that filling
// them does not reach objectUpdated() while later controls are still null.
void UColorSelectorDialog::build() {
    if (selector)
        edited = selector->getColor();
    UScheme* scheme = getScheme();
    const int32 m = schemeMetric(scheme, "margin", 8);
    const int32 bh = schemeMetric(scheme, "buttonheight", 28);
    const int32 bw = schemeMetric(scheme, "buttonwidth", 80);
    const int32 dfh = schemeMetric(scheme, "datafieldheight", 20);
    const int32 W = getWidth();
    const int32 H = getHeight();

    auto* main = new UFrame(URect(m, m, W - m, H - bh - 2 * m), UFrame::kGroupFrame);
    addView(main);
    const int32 fw = main->getWidth();
    const int32 fh = main->getHeight();
    // L, B and S are the label, number box and slider columns, in the coordinates of the group
    // frame. They move down together, row by row.
    URect L(m, m, fw - m, m + dfh);
    URect B(55, 3, 110, dfh + 3);
    URect S(110, 3, fw - m, dfh + 3);
    // L is captured by reference, so each label lands where L stands at the time of the call.
    auto addLabel = [&](TranslatedString& text) {
        main->addView(new ULabel(L, TranslatedString::get(text), ULabel::kLeft, ULabel::kFitWidth));
    };

    // The standard colours.
    addLabel(standardLabel);
    L.offset(0, dfh);
    L = withHeight(L, 2 * dfh);
    B.offset(0, dfh + 3);
    S.offset(0, dfh + 3);
    standardIndex = new UIntValue(0, 32);
    standardColors = new UColorCellArray(L, standardIndex);
    main->addView(standardColors);
    standardIndex->setTarget(this, kStandardTag, false);
    // Back to one row's height with the top unchanged. The next move of 2 * (dfh + m) then clears
    // the colour cells, which are two rows high: with the default metrics L.top goes from 28 to
    // 84, and the cells end at 68.
    L = withHeight(L, dfh);

    // The brightness row.
    brightness = new UIntValue(0, 255);
    brightness->setValue(brightnessOf(edited, false));
    L.offset(0, 2 * (dfh + m));
    B.offset(0, 2 * (dfh + m));
    S.offset(0, 2 * (dfh + m));
    addLabel(valueLabel);
    brightnessBox = new UValueBox(B, nullptr, brightness, 0);
    main->addView(brightnessBox);
    brightnessSlider = new USlider(S, kSliderStyle, brightness);
    brightnessSlider->setAttachFlags(kAttachRight);
    main->addView(brightnessSlider);
    brightness->setTarget(this, kBrightnessTag, false);

    // Red, green and blue.
    struct Row {
        TranslatedString& label;
        UIntValue*& value;
        uint16 component;
    };
    // Row holds a reference to the member pointer, so the loop itself fills red, green and blue.
    for (const Row& row : {Row{redLabel, red, edited.red}, Row{greenLabel, green, edited.green},
                           Row{blueLabel, blue, edited.blue}}) {
        row.value = new UIntValue(0, 255);
        row.value->setValue(toLevel(row.component, true));
        L.offset(0, dfh + m);
        L.right = L.left + 50;
        addLabel(row.label);
        B.offset(0, dfh + m);
        S.offset(0, dfh + m);
        main->addView(new UValueBox(B, nullptr, row.value, 0));
        auto* slider = new USlider(S, kSliderStyle, row.value);
        slider->setAttachFlags(kAttachRight);
        main->addView(slider);
        row.value->setTarget(this, kComponentTag, false);
    }

    // The preview.
    L.offset((fw - 100) / 2, dfh + m);
    L = URect(L.left, L.top, L.left + 100, L.top + 50);
    auto* box = new UFrame(L, UFrame::kGroupFrame);
    main->addView(box);
    preview = new UColorCell(URect(0, 0, 94, 44), edited, 0, 0);
    box->addView(preview);

    // The text form.
    colorText = new UColorValue;
    if (selector)
        colorText->setColor(selector->getColor());
    addView(new UTextEdit(URect(fw - bw - m, fh - bh - m, fw - m, fh - m), kTextStyle, colorText,
                          nullptr, 0));
    colorText->setTarget(this, kTextTag, false);

    // The buttons, right to left.
    URect place(W - bw - m, H - bh - m, W - m, H - m);
    for (auto [label, tag] : {std::pair<TranslatedString*, int32>{&okLabel, kOkTag},
                              {&applyLabel, kApplyTag},
                              {&cancelLabel, kCancelTag}}) {
        // Without a scheme there is no button, and the dialog has no other source for one.
        UView* button =
            scheme ? scheme->createControl(0, place, 0, nullptr, TranslatedString::get(*label))
                   : nullptr;
        if (button) {
            addView(button);
            if (button->isOfClass(UControl::kClassName, true)) {
                auto* control = static_cast<UControl*>(button);
                control->getValue()->setTarget(this, tag, false);
                if (tag == kOkTag)
                    setDefaultButton(control);
            }
        }
        // Outside the test, so a button that could not be made leaves its place empty and the
        // others keep theirs.
        place.offset(-(bw + m), 0);
    }
}

// The result lies on the 8-bit grid: a component of 33023 is shown as level 129 and comes back as
// 33024.
UColor UColorSelectorDialog::editedColor() const {
    UColor colour;
    colour.setChannels(uint16(toComponent(red->getValue())), uint16(toComponent(green->getValue())),
                       uint16(toComponent(blue->getValue())));
    return colour;
}

void UColorSelectorDialog::show(const UColor& colour, bool asText) {
    if (auto* shown = static_cast<UColorValue*>(preview->getValue()))
        shown->setColor(colour);
    if (asText)
        colorText->setColor(colour);
}

// Black has no mix to scale and would make the largest component zero. White stands in for it, so
// raising the brightness from black gives greys.
void UColorSelectorDialog::takeBase(const UColor& colour) {
    baseColor = isBlack(colour) ? UColor(int32(1)) : colour;
}

// Sets the levels without performing, so the caller has to refresh the preview with show().
void UColorSelectorDialog::setComponents(const UColor& colour) {
    red->setValue(toLevel(colour.red, true));
    green->setValue(toLevel(colour.green, true));
    blue->setValue(toLevel(colour.blue, true));
}

void UColorSelectorDialog::writeBack() {
    if (selector)
        selector->setColor(editedColor());
}

void UColorSelectorDialog::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || !changed->isOfClass(UValue::kClassName, true)) {
        UModalDialog::objectUpdated(changed, message);
        return;
    }
    auto* value = static_cast<UValue*>(changed);
    const int32 tag = value->getTag();
    // The dialog's own values are told by identity. The buttons' values are not kept, so they are
    // recognised below by their target and tag.
    const bool ours = value == brightness || value == red || value == green || value == blue ||
                      value == standardIndex || value == colorText;
    if (!ours) {
        // A button performs on its press and again on its release: the press
        // counts.
        if (value->getTarget() != this || value->getValue() <= 0 || (getWindowState() & kClosed))
            return;
        if (tag == kOkTag || tag == kApplyTag)
            writeBack();
        if (tag == kOkTag || tag == kCancelTag)
            closeWindow();
        return;
    }
    switch (tag) {
        case kStandardTag: {
            const UColor k(standardIndex->getValue());
            // Must come before setComponents(): performing runs the brightness case, which
            // rewrites the three rows from the old base colour. The lines below then put in the
            // chosen colour and its base.
            brightness->setValueAndPerform(brightnessOf(k, false));
            setComponents(k);
            show(k, true);
            takeBase(k);
            break;
        }
        case kBrightnessTag: {
            brightness->setValue(brightnessSlider->getIntValue());
            const double v = brightness->getValue();
            const int32 mx = largestOf(baseColor);
            // Scales the base so that its largest component lands on the new brightness. A base of
            // (51200, 25600, 0) at brightness 100 gives f = 100 / 51200 and the levels 100, 50 and
            // 0.
            const double f = mx ? v / mx : 0.0;
            // Without the guard the rounded levels would become the new base. Levels 200 and 100
            // dimmed to brightness 1 both round to 1, and brightening again would give equal
            // parts.
            brightnessGuard = true;
            red->setValue(static_cast<int32>(baseColor.red * f + 0.5));
            green->setValue(static_cast<int32>(baseColor.green * f + 0.5));
            // Blue alone performs, after red and green are set, so the component case runs once
            // and sees all three new levels.
            blue->setValueAndPerform(static_cast<int32>(baseColor.blue * f + 0.5));
            brightnessGuard = false;
            break;
        }
        case kComponentTag: {
            const UColor k = editedColor();
            show(k, true);
            if (!brightnessGuard) {
                // The base has to be taken before brightness performs, since that recomputes the
                // rows from it. With levels 200, 100 and 0 the brightness is 200, and scaling the
                // new base gives the same levels again.
                takeBase(k);
                brightness->setValueAndPerform(brightnessOf(k, true));
            }
            break;
        }
        case kTextTag: {
            UColor k;
            colorText->getColor(k);
            brightness->setValue(brightnessOf(k, false));
            brightnessSlider->setIntValue(brightness->getValue());
            setComponents(k);
            // The text field is the source of this change, so it is not rewritten.
            show(k, false);
            takeBase(k);
            break;
        }
        default:
            break;
    }
}

void UColorSelectorDialog::run(UColorSelector& selector) {
    auto* dialog = new UColorSelectorDialog(URect(0, 0, 400, 310), &selector);
    dialog->runToEnd();
    dialog->dropReference();
}

}  // namespace Kestrovan
