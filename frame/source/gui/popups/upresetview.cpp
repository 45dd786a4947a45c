/*
 * Builds a group frame with a preset option menu and two buttons, and turns button presses into
 * operations on the list. The constructors size the view from scheme metrics, then createControls
 * places the children by layoutControls. The buttons reach the view through their tags, which come
 * back to objectUpdated. That method takes the preset list from the option menu at the time of the
 * press, so the view keeps no second pointer to it.
 */
#include "gui/popups/upresetview.h"

#include "components/fpresetpool.h"
#include "containers/iptr.h"
#include "containers/translatedstring.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/utranslator.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/popups/upresetoptionmenu.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

TranslatedString storeTitle{u"Store", nullptr};

// The option menu's style in the view.
constexpr int32 kMenuStyle = 0x10020;
// The frame's background colour.
constexpr uint32 kFrameColor = 0x000001;

struct Metrics {
    int32 margin, buttonHeight, dataFieldHeight;
};

// Without a scheme all metrics are zero, so sizes shrink to their fixed parts: a compact view is
// then 248 wide and 20 high.
Metrics metricsOf(UScheme* scheme) {
    if (!scheme)
        return {0, 0, 0};
    return {scheme->getMetric(UScheme::findMetric("margin")),
            scheme->getMetric(UScheme::findMetric("buttonheight")),
            scheme->getMetric(UScheme::findMetric("datafieldheight"))};
}

}  // namespace

UPresetView::UPresetView() : UView() {}

UPresetView::UPresetView(const Point& origin, CmObject* watched, const char16* listName,
                         bool compact)
    : UView(URect(origin.h, origin.v, origin.h + getPreferredWidth(compact),
                  origin.v + getPreferredHeight(compact)),
            nullptr) {
    // The base class must have its frame by now, because createControls reads the view's width and
    // height.
    createControls(watched, listName, nullptr, compact);
}

UPresetView::UPresetView(const Point& origin, UPresetListValue* value, bool compact)
    : UView(URect(origin.h, origin.v, origin.h + getPreferredWidth(compact),
                  origin.v + getPreferredHeight(compact)),
            nullptr) {
    createControls(nullptr, nullptr, value, compact);
}

int32 UPresetView::getPreferredWidth(bool compact) {
    const Metrics m = metricsOf(UScheme::getCurrent(UScheme::mainScheme));
    // With a margin of 8 this gives 280. The compact row ends at 3 * 8 + 244 = 268, which leaves
    // 12 to the right of the last button.
    return compact ? 4 * m.margin + 248 : 100;
}

int32 UPresetView::getPreferredHeight(bool compact) {
    const Metrics m = metricsOf(UScheme::getCurrent(UScheme::mainScheme));
    return compact ? m.buttonHeight + m.margin + 20
                   : m.dataFieldHeight + m.margin + 2 * m.buttonHeight + 34;
}

UScheme* UPresetView::layoutScheme() {
    UScheme* scheme = getScheme();
    return scheme ? scheme : UScheme::getCurrent(UScheme::mainScheme);
}

void UPresetView::layoutControls(UScheme* scheme, bool compact, const URect& bounds, URect& menu,
                                 URect& store, URect& remove) {
    const Metrics m = metricsOf(scheme);
    if (compact) {
        // The menu is 88 wide and each button 78, with one margin before each of them.
        menu = URect(m.margin, 0, m.margin + 88, m.buttonHeight);
        store = URect(2 * m.margin + 88, 0, 2 * m.margin + 166, m.buttonHeight);
        remove = URect(3 * m.margin + 166, 0, 3 * m.margin + 244, m.buttonHeight);
        return;
    }
    const URect inner(m.margin, m.margin, bounds.getWidth() - m.margin,
                      bounds.getHeight() - m.margin);
    // The stack is placed from the bottom up, so spare height ends up above the menu. For bounds
    // of 100 by 106, margin 8, button height 22 and data field height 20, "Remove" spans 76 to 98,
    // "Store" 46 to 68 and the menu 18 to 38.
    remove = URect(inner.left, inner.bottom - m.buttonHeight, inner.right, inner.bottom);
    store = remove;
    store.offset(0, -(m.margin + m.buttonHeight));
    menu = URect(inner.left, store.top - m.margin - m.dataFieldHeight, inner.right,
                 store.top - m.margin);
}

void UPresetView::createControls(CmObject* watched, const char16* listName, UPresetListValue* value,
                                 bool compact) {
    auto* frameView = new UFrame(URect(0, 0, getWidth(), getHeight()), UFrame::kGroupFrame);
    frameView->setTitle(TranslatedString::get(PresetTexts::presets));
    frameView->setBrush(UBrush(UColor(kFrameColor)));
    addView(frameView);

    URect menuRect, storeRect, removeRect;
    UScheme* scheme = layoutScheme();
    layoutControls(scheme, compact, frameView->getBounds(), menuRect, storeRect, removeRect);

    // In both branches this holder takes over one reference: the one added for a given value, or
    // the first one of a new value. The caller's own reference to a given value stays untouched.
    Held<UPresetListValue> shown;
    if (value) {
        value->addReference();
        shown.reset(value);
    } else {
        FPresetList* list = FPresetPool::instance()->getPresetList(listName, 0, nullptr);
        shown.reset(new UPresetListValue(watched, list, int16(0)));
    }
    optionMenu = new UPresetOptionMenu(menuRect, kMenuStyle, shown.get());
    frameView->addView(optionMenu);

    const struct {
        const char16* title;
        const URect& rect;
        int32 tag;
    } buttons[] = {{TranslatedString::get(storeTitle), storeRect, kStoreTag},
                   {TranslatedString::get(StandardTexts::remove), removeRect, kRemoveTag}};
    // A missing scheme or a null control only skips the button; the option menu is there all the
    // same.
    for (const auto& each : buttons) {
        UView* button =
            scheme ? scheme->createControl(0, each.rect, 0, nullptr, each.title) : nullptr;
        if (!button)
            continue;
        // Only real controls have a value to listen to. The target and tag set here are what
        // objectUpdated later tests.
        if (button->isOfClass(UControl::kClassName, true))
            static_cast<UControl*>(button)->setValueTarget(this, each.tag);
        frameView->addView(button);
    }
}

void UPresetView::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || !changed->isOfClass(UValue::kClassName, true) || !optionMenu) {
        UView::objectUpdated(changed, message);
        return;
    }
    auto* pressed = static_cast<UValue*>(changed);
    UValue* shown = optionMenu->getValue();
    // A button's value going back to 0 is ignored, so one press runs its operation once.
    if (pressed->getValue() == 0 || !shown || !shown->isOfClass(UPresetListValue::kClassName, true))
        return;
    auto* presets = static_cast<UPresetListValue*>(shown);
    if (pressed->getTag() == kStoreTag)
        presets->storePreset(nullptr);
    else if (pressed->getTag() == kRemoveTag)
        presets->removeCurrentPreset();
}

}  // namespace Kestrovan
