// The control classes "uoffsetview" and "ustretchview" of the GUI
// descriptions: the values named by "xvalue" and "yvalue" (looked up in the
// controller; absent names give none), the style words, the element's rect
// and, for the stretch view, "xminpercent" and "yminpercent" (whole
// percents, 0 when absent or not a number, held within 0 .. 100).
#include <algorithm>
#include <cstdlib>

#include "gui/controls/uoffsetview.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/values/fcontroller.h"

namespace Kestrovan {

namespace {

const StyleWord offsetStyle[] = {{"invert-xvalue", UOffsetView::kInvertX},
                                 {"invert-yvalue", UOffsetView::kInvertY},
                                 {nullptr, 0}};

const StyleWord stretchStyle[] = {
    {"invert-xvalue", UOffsetView::kInvertX},      {"invert-yvalue", UOffsetView::kInvertY},
    {"stretch-left", UOffsetView::kStretchLeft},   {"stretch-top", UOffsetView::kStretchTop},
    {"stretch-right", UOffsetView::kStretchRight}, {"stretch-bottom", UOffsetView::kStretchBottom},
    {"stretch-all", UOffsetView::kStretchAll},     {nullptr, 0}};

UValue* namedValue(FControlNode* node, IController* controller, const char* attribute) {
    const char* name = node->getAttribute(attribute);
    return controller && *name ? controller->getValue(name) : nullptr;
}

// A minimum share beyond the whole would put the child's edge far outside
// the view, and one below nothing past its fixed edge.
int32 percent(FControlNode* node, const char* attribute) {
    const char* text = node->getAttribute(attribute);
    char* end = nullptr;
    long number = std::strtol(text, &end, 10);
    return end == text ? 0 : int32(std::clamp(number, 0L, 100L));
}

URect nodeRect(FControlNode* node) {
    URect* rect = node->getRect();
    URect copy(*rect);
    rect->dropReference();
    return copy;
}

UView* createOffsetView(FTagNode* element, IController* controller) {
    auto* node = dynamic_cast<FControlNode*>(element);
    if (!node)
        return nullptr;
    return new UOffsetView(nodeRect(node), namedValue(node, controller, "xvalue"),
                           namedValue(node, controller, "yvalue"),
                           int32(parseStyleFlags(node->getAttribute("style"), offsetStyle)));
}

UView* createStretchView(FTagNode* element, IController* controller) {
    auto* node = dynamic_cast<FControlNode*>(element);
    if (!node)
        return nullptr;
    return new UStretchView(nodeRect(node), namedValue(node, controller, "xvalue"),
                            namedValue(node, controller, "yvalue"),
                            int32(parseStyleFlags(node->getAttribute("style"), stretchStyle)),
                            float(percent(node, "xminpercent")) / 100.0f,
                            float(percent(node, "yminpercent")) / 100.0f);
}

const bool registered = UControlClass::registerClass("uoffsetview", &createOffsetView) &&
                        UControlClass::registerClass("ustretchview", &createStretchView);

}  // namespace

}  // namespace Kestrovan
