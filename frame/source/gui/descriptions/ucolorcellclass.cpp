/*
 * Builds a colour cell from a description element and registers that builder at start-up. The
 * colour comes from one of two sources: a skin colour copied into a new value, or the controller's
 * own value, which the cell then shares. Either way the element yields no view when the colour
 * can't be found.
 */
#include "gui/descriptions/ucolorcellclass.h"

#include <cstring>

#include "base/onetimeprocedure.h"
#include "gui/controls/ucolorcell.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/fcontroller.h"
#include "gui/values/ufurthervalues.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace StyleWords {
// The null entry ends the table. "schemelookup" is not in it, since it chooses the colour's source
// and sets no cell bit.
const StyleWord colorCell[] = {
    {"offscreen", UColorCell::kOffscreen}, {"border", UColorCell::kBorder},
    {"outline", UColorCell::kOutline},     {"selection", UColorCell::kSelection},
    {"click", UColorCell::kClick},         {"dblclick", UColorCell::kDblClick},
    {"clickthrough", UColorCell::kClickThrough}, {nullptr, 0}};
}

UView* createColorCell(FTagNode* element, IController* controller) {
    auto* node = dynamic_cast<FControlNode*>(element);
    if (!node)
        return nullptr;
    const char* style = node->getAttribute("style");
    const char* name = node->name.chars8();
    UColorValue* value = nullptr;
    if (std::strstr(style, "schemelookup")) {
        UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
        UColor colour;
        // Any result but 1 gives up, so a cell is not made with a colour that was never filled in.
        if (!scheme || !name || scheme->findSkinColor(name, colour) != 1)
            return nullptr;
        value = new UColorValue;
        value->setColor(colour);
    } else {
        UValue* found = controller && name ? controller->getValue(name) : nullptr;
        if (!found || !found->isOfClass(UColorValue::kClassName, true))
            return nullptr;
        value = static_cast<UColorValue*>(found);
        // The controller's value is borrowed, so a reference is added here to match the one a new
        // value starts with; the single dropReference after the cell is made then fits both
        // branches.
        value->addReference();
    }
    const auto bits = static_cast<int32>(parseStyleFlags(style, StyleWords::colorCell));
    URect* rect = node->getRect();
    auto* cell = new UColorCell(*rect, value, bits, node->getIntProperty("radius", 0));
    rect->dropReference();
    value->dropReference();
    return cell;
}

bool registerColorCellClass() {
    UIWizard* wizard = UIWizard::peekDefault();
    if (!wizard)
        return true;
    // An existing registration of the name is kept, so running this again does not replace it.
    if (!UControlClass::isRegistered("colorcell"))
        UControlClass::registerClass("colorcell", &createColorCell);
    if (UIDescription* description = wizard->peekDescription())
        description->findSchemeColor("dialogback", UColorCell::selectionBackground());
    return true;
}

namespace {
OneTimeProcedure colorCellProcedure(
    true, [](OneTimeProcedure*) { return registerColorCellClass(); }, "UColorCell", 50);
}

}  // namespace Kestrovan
