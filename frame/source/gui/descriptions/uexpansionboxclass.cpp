// The control class "ExpansionBox" of the GUI descriptions: an expansion
// box bound to the element's value, with its box style ("boxStyle": the
// words "transparent", "plus", "minus" anywhere in the text) and, unless it
// is transparent, its colours ("backCol", "penCol").
#include <cstring>

#include "containers/cmarray.h"
#include "gui/controls/uexpansionbox.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/values/fcontroller.h"

namespace Kestrovan {

namespace {

UView* createExpansionBox(FTagNode* element, IController* controller) {
    auto* node = dynamic_cast<FControlNode*>(element);
    if (!node)
        return nullptr;
    UValue* value = controller ? controller->getValue(node->name.chars8()) : nullptr;
    const char* words = node->getAttribute("boxStyle");
    uint32 boxStyle = UExpansionBox::kOpaque;
    if (*words) {
        if (std::strstr(words, "transparent"))
            boxStyle = UExpansionBox::kTransparent;
        if (std::strstr(words, "plus"))
            boxStyle |= UExpansionBox::kAlwaysPlus;
        else if (std::strstr(words, "minus"))
            boxStyle |= UExpansionBox::kAlwaysMinus;
    }
    URect* rect = node->getRect();
    auto* box = new UExpansionBox(*rect, value, boxStyle, USwitchBase::kImmediate);
    rect->dropReference();
    if (!(boxStyle & UExpansionBox::kTransparent) && node->keptAttributes) {
        UColor colour;
        if (getXmlColorAttribute(node->keptAttributes, "backCol", colour))
            box->setBackColor(colour);
        if (getXmlColorAttribute(node->keptAttributes, "penCol", colour))
            box->setPenColor(colour);
    }
    return box;
}

const bool registered = UControlClass::registerClass("ExpansionBox", &createExpansionBox);

}  // namespace

}  // namespace Kestrovan
