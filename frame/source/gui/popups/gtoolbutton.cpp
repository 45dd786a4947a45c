/*
 * Shows one tool as an icon switch and lets the user pick among the tool's options. The button is
 * a dependent of the tool, so a change of option comes back through objectUpdated and refreshes
 * the icon. A press goes to the plain switch until the tool is on; after that it opens the option
 * menu, whose result goes to the tool and then to the target.
 */
#include "gui/popups/gtoolbutton.h"

#include "edit/viewers/gtool.h"
#include "gui/graphics/ubitmap.h"
#include "gui/menus/umenu.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

namespace {

constexpr int32 kButtonStyle = 0x102;
constexpr int32 kPlainSize = 30;

}  // namespace

GToolButton::GToolButton(const URect& frame, UBitmap* bitmap, GTool* tool, int32 style,
                         UValue* value)
    : UIconSwitch(frame, bitmap, tool ? tool->getIcon() : nullptr, style | kButtonStyle, value),
      tool(tool) {
    if (tool) {
        if (const char16* title = tool->getTitle(); title && *title) {
            setTooltip(title);
            setTitle(title);
        }
        tool->attachDependent(this);
        refreshIcon();
    }
    if (UValue* own = getValue())
        own->setImmediateNotification(true);
}

GToolButton::GToolButton(const GToolButton& source, ControlCopyTag tag)
    : UIconSwitch(source, tag), tool(source.tool) {
    // Each copy needs a reference and an attachment of its own, since the destructor gives back
    // both for every button.
    if (tool) {
        tool->addReference();
        tool->attachDependent(this);
    }
}

GToolButton::~GToolButton() {
    if (tool) {
        tool->detachDependent(this);
        tool->dropReference();
    }
}

CmObject* GToolButton::clone() const {
    return new GToolButton(*this, ControlCopyTag());
}

void GToolButton::getButtonRect(UBitmap* bitmap, URect& rect) {
    if (bitmap)
        rect = URect(0, 0, bitmap->getWidth(), bitmap->getHeight() / 4);
    else
        rect = URect(0, 0, kPlainSize, kPlainSize);
}

void GToolButton::refreshIcon() {
    UBitmap* icon = nullptr;
    // An index outside the options, such as -1, or an option without an icon falls back to the
    // tool's icon. The tool is not checked here, so callers do that first.
    int32 index = tool->getCurrentOptionIndex();
    if (index >= 0 && index < tool->countOptions())
        icon = tool->getOption(index)->getIcon();
    if (!icon)
        icon = tool->getIcon();
    if (icon != getIcon())
        setIcon(icon);
}

void GToolButton::objectUpdated(CmObject* changed, int32 message) {
    if (tool && changed == tool) {
        refreshIcon();
        return;
    }
    if (tool && changed && changed == getValue())
        tool->updateOptionPanel(getValue()->getValue() > 0);
    UIconSwitch::objectUpdated(changed, message);
}

bool GToolButton::onMouseDown(const Point& where) {
    UValue* value = getValue();
    // A value at its maximum means that the switch is already on, so this press asks for the
    // options.
    if (!tool || !value || value->getValue() != value->getMax() || tool->countOptions() == 0)
        return UIconSwitch::onMouseDown(where);
    return popupOptionMenu();
}

bool GToolButton::popupOptionMenu() {
    Point p(0, 0);
    localToScreenPoint(p);
    // The menu opens at the button's lower left corner.
    p.v += getHeight();
    auto* menu = new UMenu(nullptr, 0, nullptr);
    int32 count = tool->countOptions();
    for (int32 i = 0; i < count; i++) {
        GToolOption* option = tool->getOption(i);
        menu->addCommandItem(option->getTitle().chars16(), 0, nullptr, option->getIcon());
    }
    if (tool->getFlags() & GTool::kPalette) {
        menu->addSeparator();
        menu->addCommandItem(String(kOpenAsPalette).chars16());
    }
    int32 current = tool->getCurrentOptionIndex();
    int32 position = menu->popup(p, current < 0 ? -1 : current);

    // The button's own value names the target to be told; if it has none, the value of an
    // enclosing control is asked.
    CmObject* target = getValue()->getTarget();
    if (!target && getParent() && getParent()->isOfClass(UControl::kClassName, true))
        if (UValue* parentValue = static_cast<UControl*>(getParent())->getValue())
            target = parentValue->getTarget();
    // With 3 options, positions 0 to 2 are options and anything from 3 up is the palette entry,
    // whether or not the separator is counted. A negative position chooses nothing, and picking
    // the current option again changes nothing.
    if (position >= 0 && position < count) {
        if (position != current) {
            tool->setCurrentOption(tool->getOption(position)->getId());
            if (target)
                target->objectUpdated(tool, 1);
        }
    } else if (position >= count) {
        tool->openOptionPanel(target);
    }
    menu->dropReference();
    return true;
}

}  // namespace Kestrovan
