// The control class "combobox" of the GUI descriptions: a combo box on the
// controller's value of the element's name, choosing from the value named
// by "menu", with the edit's style words ("style"), justification ("just")
// and the enclosing font. "noTargetUpdateOnSelect" anywhere in the style
// keeps the text value's target from hearing a chosen entry.
#include <cstring>

#include "gui/controls/ucombobox.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/graphics/ufont.h"
#include "gui/values/fcontroller.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

int32 metricOf(const char* name) {
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    return scheme ? scheme->getMetric(UScheme::findMetric(name)) : 0;
}

UView* createComboBox(FTagNode* element, IController* controller) {
    auto* node = dynamic_cast<FControlNode*>(element);
    if (!node)
        return nullptr;
    UValue* value = controller ? controller->getValue(node->name.chars8()) : nullptr;
    const char* menuName = node->getAttribute("menu");
    UValue* choices = controller && *menuName ? controller->getValue(menuName) : nullptr;
    // The box is an edit: the text-display words and the edit's own
    // ("immediate", "always-notify") make the edit's style.
    uint32 style = 0;
    node->getEditStyleFlags(style);
    uint32 just = 0;
    node->getJustification(just);
    URect* given = node->getRect();
    URect rect(*given);
    given->dropReference();
    if (rect.getWidth() == 0)
        rect.right = rect.left + metricOf("datafieldwidth");
    if (rect.getHeight() == 0)
        rect.bottom = rect.top + metricOf("datafieldheight");
    auto* box = new UComboBox(rect, int32(style), value, choices, nullptr, 0);
    box->setJustification(int32(just));
    UFont font;
    if (element->getEnclosingFont(font))
        box->setFont(font);
    if (std::strstr(node->getAttribute("style"), "noTargetUpdateOnSelect"))
        box->setOptions(box->getOptions() & ~UComboBox::kTellTextTarget);
    if (node->attach)
        box->setAttachFlags(node->attach);
    return box;
}

const bool registered = UControlClass::registerClass("combobox", &createComboBox);

}  // namespace

}  // namespace Kestrovan
