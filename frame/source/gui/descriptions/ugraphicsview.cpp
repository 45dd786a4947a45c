/*
 * Draws a view by running its script and then the usual view content. Every instance counts its
 * own use of the script: both constructors add a reference and the destructor drops one.
 */
#include "gui/descriptions/ugraphicsview.h"

#include "gui/descriptions/uiscript.h"

namespace Kestrovan {

UGraphicsView::UGraphicsView(const URect& frame, const char16* title, UIScript* script)
    : UView(frame, nullptr), script(script) {
    if (title)
        setTitle(title);
    if (script)
        script->addReference();
}

UGraphicsView::UGraphicsView(const UGraphicsView& source, CopyTag)
    : UView(source, CopyTag()), script(source.script) {
    flags = source.flags;
    bounds = source.bounds;
    frame = source.frame;
    title = source.title;
    tooltip = source.tooltip;
    // The initialiser copied just the pointer; without this count both destructors would drop the
    // same reference.
    if (script)
        script->addReference();
}

UGraphicsView::~UGraphicsView() {
    if (script)
        script->dropReference();
}

CmObject* UGraphicsView::clone() const {
    return new UGraphicsView(*this, CopyTag());
}

void UGraphicsView::drawContent(const URect& region) {
    // The script draws first (its failure is the engine's to report), the
    // children on top.
    if (script)
        script->run(this);
    UView::drawContent(region);
}

}  // namespace Kestrovan
