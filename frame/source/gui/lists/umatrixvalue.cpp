#include "gui/lists/umatrixvalue.h"

#include "gui/core/uelementmakers.h"
#include "gui/descriptions/fdisplaynodes.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/graphics/ucolor.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/ucolumnview.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"

namespace Kestrovan {

UMatrixValue::UMatrixValue(UMatrixDef* definition)
    : UIntValue(0, 0x7fffffff), definition(definition) {}

UMatrixValue::~UMatrixValue() {
    if (definition)
        definition->dropReference();
}

namespace {

// The header height of built matrix views.
constexpr int32 kBuiltHeaderHeight = 16;
// Colour properties read as colour text, else named colour 1.
constexpr int32 kFallbackColour = 1;

// The "matrix" element: a matrix view over the bound matrix value's
// definition with the element's style and colour properties; null for any
// other value, so that the builder asks the controller.
UView* makeMatrixView(UIWizard&, FTagNode* element, IController*, UValue* value,
                      const URect& rect) {
    if (!value || !value->isOfClass(UMatrixValue::kClassName, true))
        return nullptr;
    UMatrixDef* definition = static_cast<UMatrixValue*>(value)->getMatrixDef();
    if (!definition)
        return nullptr;
    uint64 style = 0;
    if (element && element->isTag(87))
        style = static_cast<FMatrixViewNode*>(element)->style;
    definition->addReference();  // the view takes this one over
    auto* view = new UMatrixView(rect, style, definition, nullptr, kBuiltHeaderHeight, 0);
    if (element && element->getPropertyAt(0))
        for (int32 i = 0; i < UMatrixClient::kColorCount; i++)
            if (const String* text = element->findProperty(UMatrixClient::kColorProperties[i]))
                view->getGrid()->setColor(i, UColor(text->chars8(), kFallbackColour));
    return view;
}

const bool registered = [] {
    UElementMakers::matrixView = &makeMatrixView;
    return true;
}();

}  // namespace

}  // namespace Kestrovan
