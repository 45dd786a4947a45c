/*
 * Builds views for the elements a test lists by name, taking each view's frame from its element.
 */
#include "support/wizardtestkit.h"

#include "gui/descriptions/fviewnode.h"

namespace KestrovanTest {

namespace {

std::string utf8(const Kestrovan::String& text) {
    // Narrowing changes the string in place, so it works on a copy.
    Kestrovan::String copy(text);
    if (copy.isWideText())
        copy.narrow(65001);
    return copy.isEmpty() ? std::string() : std::string(copy.chars8());
}

Kestrovan::URect frameOf(Kestrovan::FTagNode* element) {
    if (!element->isTag(Kestrovan::FTagNode::kView))
        return Kestrovan::URect();
    const auto& size = static_cast<Kestrovan::FViewNode*>(element)->size;
    // Position and extent become edges: x 10 with width 100 gives right 110.
    return Kestrovan::URect(size.x, size.y, size.x + size.width, size.y + size.height);
}

}  // namespace

Kestrovan::UView* ScriptedController::createView(Kestrovan::FTagNode* element) {
    std::string name = utf8(element->name);
    // Only the key counts; a name mapped to 0 still gets a view.
    if (!ownViews.count(name))
        return nullptr;
    return new ElementView(frameOf(element), -2, name);
}

}  // namespace KestrovanTest
