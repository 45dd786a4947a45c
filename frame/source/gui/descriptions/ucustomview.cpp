/*
 * A view whose content and menu come from a shared settings object. Construction binds the
 * settings to the view and controller, the first attachment in an open window restores and
 * rebuilds them, and destruction stores them. Right clicks reach the settings' menu in one of two
 * ways, chosen by the kExtended style: as an item of a passing context menu, or as a popup from
 * the mouse handler.
 */
#include "gui/descriptions/ucustomview.h"

#include "components/fmessage.h"
#include "containers/cmdlinkedlist.h"
#include "containers/iptr.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uelementmakers.h"
#include "gui/core/ukeycode.h"
#include "gui/descriptions/ucustomviewsettings.h"
#include "gui/menus/umenu.h"

namespace Kestrovan {

namespace {

constexpr int16 kRightButton = 4;

// True for the right button alone, unless Option and Command are both held; either one by itself
// still counts.
bool isCustomizingClick() {
    UController* controller = UController::peekInstance();
    if (!controller || controller->getMouseButtons() != kRightButton)
        return false;
    uint32 both = UKeyCode::kOption | UKeyCode::kCommand;
    return (UController::getKeyModifiers() & both) != both;
}

// The builder's 'customview' element.
const bool registered = [] {
    UElementMakers::customView = [](UCustomViewSettings* settings, IController* controller,
                                    const URect& rect, const Rect& margins) -> UView* {
        // The constructor takes over a reference without adding one, so the view's share is added
        // here.
        if (settings)
            settings->addReference();
        auto* view = new UCustomView(settings, controller, rect);
        view->setMarginRect(margins.left, margins.top, margins.right, margins.bottom);
        return view;
    };
    return true;
}();

}  // namespace

UCustomView::UCustomView(UCustomViewSettings* givenSettings, IController* controller,
                         const URect& frame)
    : UView(frame, nullptr), settings(givenSettings) {
    if (!settings)
        return;
    setFlags(kEqualSize |
             (settings->hasStyle(UCustomViewSettings::kVertical) ? kVertical : kHorizontal));
    settings->setView(this, this);
    settings->setController(controller);
    setFlag(kWantsRightClicks, !settings->hasStyle(UCustomViewSettings::kExtended));
}

// The copy shares the settings and holds its own reference, but does not call setView: the
// settings stay bound to the view they had.
UCustomView::UCustomView(const UCustomView& source, CloneTag)
    : UView(source, UView::CopyTag()), UViewLayouter(source), settings(source.settings) {
    flags = source.flags;
    bounds = source.bounds;
    frame = source.frame;
    title = source.title;
    tooltip = source.tooltip;
    if (settings)
        settings->addReference();
}

UCustomView::~UCustomView() {
    if (!settings)
        return;
    // Only the view the settings are bound to stores them and unbinds itself; a clone that goes
    // away just drops its reference. Storing comes first, while the view is still set.
    if (settings->getView() == this) {
        settings->store();
        settings->setView(nullptr, nullptr);
    }
    settings->dropReference();
    settings = nullptr;
}

CmObject* UCustomView::clone() const {
    return new UCustomView(*this, CloneTag());
}

int32 UCustomView::handleMessage(FMessage& message) {
    if (message.isMessage("ContextMenu")) {
        CmObject* object = message.getObject("Menu");
        // Answers only in the extended style, where onMouseDown leaves the click to UView, so the
        // two menu paths never both serve one view.
        if (!settings || !object || !object->isOfClass("UMenu", true) ||
            !settings->hasStyle(UCustomViewSettings::kExtended) ||
            settings->hasStyle(UCustomViewSettings::kNoMenu))
            return 0;
        static_cast<UMenu*>(object)->addItem(settings->buildMenu());
        return 2;
    }
    return message.isMessage("UExpandViewAware") ? 1 : 0;
}

bool UCustomView::onMouseDown(const Point& where) {
    if (!settings || settings->hasStyle(UCustomViewSettings::kExtended) || !isCustomizingClick())
        return UView::onMouseDown(where);
    UView* deepest = findViewAt(where, true, nullptr);
    // A child that wants right clicks is tried first, which includes nested custom views without
    // the extended style. If it does not take the click, the menu search below goes on.
    if (deepest && deepest != this && (deepest->getFlags() & kWantsRightClicks) &&
        UView::onMouseDown(where))
        return true;
    Point window(where);
    localToWindowPoint(window);
    Point screen(where);
    localToScreenPoint(screen);
    CmDLinkedList nested;
    collectChildrenOfClass("UCustomView", nested, true);
    for (int32 i = 0; i < nested.getCount(); i++) {
        auto* inner = static_cast<UCustomView*>(nested.at(i));
        // Converted from a fresh copy for each nested view, because the conversion changes the
        // point in place.
        Point p(window);
        inner->windowToLocalPoint(p);
        if (inner->settings && inner->hitTest(p)) {
            inner->settings->popupMenu(screen);
            return true;
        }
    }
    settings->popupMenu(screen);
    return true;
}

bool UCustomView::onChildSizeRequest(UView* child, const URect& newFrame, bool redraw) {
    if (!UView::onChildSizeRequest(child, newFrame, redraw))
        return false;
    layout(this);
    return true;
}

void UCustomView::removed(UView* parent) {
    UView::removed(parent);
    if (settings)
        settings->sendCloseState();
}

void UCustomView::attached(UView* parent) {
    UView::attached(parent);
    // The flag is cleared only once the window is open, so attaching to a closed one does not use
    // up the single restore and rebuild.
    if (!firstAttachment || !settings || !isWindowOpen())
        return;
    firstAttachment = false;
    settings->restore();
    settings->rebuild();
}

}  // namespace Kestrovan
