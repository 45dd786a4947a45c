/*
 * Implements the root view that a window is built around. The view keeps its own title, size
 * limits, saved rectangle, enter target, background and controller, so that openWindow can hand
 * them to a new window and then add the view as its child. Later changes to most of these reach
 * the window through getOwnWindow, which answers only while the view is the window's sole child.
 * Messages are offered to the controller by handleMessage, and showContextMenu collects menu items
 * from a view and its parents. Static initialisers plug these functions into the hooks of the
 * wizard, the windows and the controls.
 */
#include "gui/app/ubaseview.h"

#include <cstring>

#include "components/fmessage.h"
#include "containers/itranslator.h"
#include "gui/app/udocwindow.h"
#include "gui/controls/ucontrolhooks.h"
#include "gui/core/translatedtext.h"
#include "gui/core/udesktop.h"
#include "gui/core/ulanguage.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuitem.h"
#include "gui/values/fcontroller.h"
#include "gui/views/iplatformwindow.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "gui/views/uwindowshape.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

namespace {

// Null gives false, so a parent pointer can be passed unchecked. A true answer is what permits the
// later cast of parent to UWindow.
bool isWindow(const UView* view) {
    return view && view->isOfClass(UWindow::kClassName, true);
}

// The builder makes its root views and document windows through these.
UView* makeBaseView(const URect& frame, const char16* title) {
    return new UBaseView(frame, 0, title);
}

UWindow* makeDocumentWindow(const URect& frame, uint32 style, const char16* title) {
    auto* window = new UDocWindow(frame, style, "");
    window->setTitle(title);
    return window;
}

// A built root view opened in a window of its own under the defaults name.
UWindow* openViewInWindow(UView* view, const char* defaultsName, int32 kind) {
    // The class test must come before the static_cast; a root view of another class gives null
    // instead of a window.
    if (!view || !view->isOfClass(UBaseView::kClassName, true))
        return nullptr;
    auto* base = static_cast<UBaseView*>(view);
    // The name has to be set before openWindow, which uses it as the defaults section for the
    // window kind and fills in a name only when there is none.
    base->setName(defaultsName);
    return base->openWindow(kind, true, true, nullptr);
}

// The constructor of the static object below does the registering, so the wizard can make these
// objects through plain function pointers.
struct RegisterMakers {
    RegisterMakers() {
        UIWizard::viewWindowOpener = openViewInWindow;
        UIWizard::baseViewMaker = makeBaseView;
        UIWizard::documentWindowMaker = makeDocumentWindow;
    }
} registerMakers;

// A right click that nothing else took shows the view's context menu at the
// mouse.
bool showViewContextMenu(UView* view, const Point&) {
    // The point goes unused because showContextMenu reads the mouse position itself. False means
    // that no menu appeared, for example when no item was visible.
    return UBaseView::showContextMenu(view, true) != 0;
}
const bool contextMenuShowerRegistered = [] {
    UWindow::contextMenuShower = &showViewContextMenu;
    return true;
}();

// A window that the user closes lets its only base view close it.
const bool baseViewCloserRegistered = [] {
    // The cast is unchecked, so whoever calls this hook must pass a UBaseView.
    UWindow::baseViewCloser = [](UView* view) { static_cast<UBaseView*>(view)->closeWindow(); };
    return true;
}();

// Controls ask the base views above them to rebuild their window's title.
bool updateBaseViewWindowTitle(UView* view) {
    // Views of other classes and base views without a window of their own both give false.
    return view && view->isOfClass(UBaseView::kClassName, true) &&
           static_cast<UBaseView*>(view)->updateWindowTitle();
}
const bool windowTitleUpdaterRegistered = [] {
    UControlHooks::windowTitleUpdater = &updateBaseViewWindowTitle;
    return true;
}();

}  // namespace

UBaseView::UBaseView() : sizeLimits() {}

UBaseView::UBaseView(const URect& frame, uint32 windowStyle, const char16* title)
    : UView(frame, nullptr), windowStyle(windowStyle) {
    // The qualified call skips the override, whose search for an own window is pointless while the
    // view is being constructed.
    UView::setTitle(title);
}

UBaseView::~UBaseView() {
    // onMouseDown stores the pending pointer without taking a reference, so it has to be forgotten
    // before the controller may go away.
    if (pendingFocusController == controller)
        pendingFocusController = nullptr;
    if (controller)
        controller->dropReference();
}

CmObject* UBaseView::clone() const {
    auto* copy = new UBaseView(frame, windowStyle, getTitle());
    copy->windowKind = windowKind;
    copy->stateFlags = stateFlags;
    copy->name = name;
    copy->enterTarget = enterTarget;
    copy->controller = controller;
    // Both views share one controller and each destructor drops a reference, so the copy needs its
    // own.
    if (controller)
        controller->addReference();
    copy->templateName = templateName;
    copy->savedRect = savedRect;
    copy->sizeLimits = sizeLimits;
    copy->background = background;
    copy->flags2 = flags2;
    copy->scheme = scheme;
    return copy;
}

// --- Name, controller and sole content ----------------------------------------

void UBaseView::fillInName() {
    // A name once set is kept, so a later change of controller does not move the view to another
    // defaults section.
    if (!name.isEmpty())
        return;
    // A subclass is named after itself. Only a plain UBaseView goes on to borrow the class name of
    // its controller.
    if (!isExactClass(kClassName)) {
        name.assignText8(getClassName());
        return;
    }
    // unknownToObject hands back a reference that must be dropped here. Without a suitable
    // controller the name stays empty and a later call tries again.
    if (FObject* object = controller ? FObject::unknownToObject(controller) : nullptr) {
        if (object->isOfClass(CmObject::kClassName, true))
            name.assignText8(object->getClassName());
        object->dropReference();
    }
}

// The result is not null: a view that still has no name gives an empty string, which
// storeWindowKind tests for.
const char* UBaseView::getName() {
    fillInName();
    return name.isEmpty() ? "" : name.chars8();
}

void UBaseView::setController(IController* newController) {
    // Setting the same controller again must leave its reference count alone.
    if (newController == controller)
        return;
    if (controller) {
        if (pendingFocusController == controller)
            pendingFocusController = nullptr;
        controller->dropReference();
    }
    controller = nullptr;
    // A controller that is itself a view is not kept. The old one has been released by then, so
    // the view ends up with none, just as after passing null.
    if (newController) {
        bool isView = false;
        if (FObject* object = FObject::unknownToObject(newController)) {
            isView = object->isOfClass(UView::kClassName, true);
            object->dropReference();
        }
        if (!isView) {
            controller = newController;
            controller->addReference();
        }
    }
    fillInName();
}

// Being both first and last child means being the only one. In a window with children A and B, A
// is first and B is last, so neither owns the window and neither may change its title or size. A
// view that is itself the window has no own window either.
UWindow* UBaseView::getOwnWindow() {
    UWindow* window = getWindow();
    if (window && window != static_cast<UView*>(this) && window->getFirstChild() == this &&
        window->getLastChild() == this)
        return window;
    return nullptr;
}

bool UBaseView::updateWindowTitle() {
    UWindow* window = getOwnWindow();
    if (!window)
        return false;
    const char16* title = getTitle();
    window->setTitle(title ? title : u"");
    return true;
}

CmObject* UBaseView::getTemplateShape() {
    // The wizard at work is preferred and the default one is the fallback. The template is looked
    // up under the view's name, so that name selects the window shape as well as the defaults
    // section.
    UIWizard* wizard = UIWizard::currentWizard();
    if (!wizard)
        wizard = UIWizard::peekDefault();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    if (!description)
        return nullptr;
    FTagNode* element = description->findTemplate(getName());
    return element ? static_cast<FTemplateNode*>(element)->getShapeObject() : nullptr;
}

int32 UBaseView::passToController(FMessage& message) {
    if (!controller)
        return 0;
    UWindow* window = getWindow();
    // A window with the same controller is left to deal with it; asking here too could deliver one
    // message twice.
    if (window && window->getController() == controller)
        return 0;
    FObject* object = FObject::unknownToObject(controller);
    if (!object)
        return controller->notify(message);
    int32 answer = 0;
    // If the controller were this view, calling handleMessage would come straight back here
    // without end. Controllers that are skipped count as not answering, which is 0.
    if (object != static_cast<FObject*>(this) && object->isOfClass(CmObject::kClassName, true) &&
        !object->isOfClass("GEditUnitController", true))
        answer = static_cast<CmObject*>(object)->handleMessage(message);
    object->dropReference();
    return answer;
}

// --- Settings handed to the window ----------------------------------------------

void UBaseView::setSizeLimits(const URect& limits) {
    // The limits are kept even without a window, because openWindow passes them on when it makes
    // one.
    sizeLimits = limits;
    if (UWindow* window = getOwnWindow())
        window->setSizeLimits(limits);
}

void UBaseView::setSavedRect(const URect& rect) {
    savedRect = rect;
    if (UWindow* window = getOwnWindow())
        window->setSavedRect(rect);
}

void UBaseView::setBackground(const UBrush& brush) {
    background = brush;
    // The flag, not the brush, decides whether the own background counts. Without it
    // getBackgroundColor asks UView and openWindow leaves the window's background alone.
    flags2 |= kOwnBackground;
}

void UBaseView::setEnterTarget(const char* text) {
    enterTarget.assignText8(text ? text : "");
    if (UWindow* window = getOwnWindow())
        window->setEnterTarget(getEnterTarget());
}

void UBaseView::getSize(UPoint& out) {
    if (UWindow* window = getOwnWindow())
        window->getSize(out);
    else
        out = UPoint(getWidth(), getHeight());
}

void UBaseView::setSize(const UPoint& size) {
    if (UWindow* window = getOwnWindow()) {
        window->setSize(size);
        return;
    }
    // Without an own window the size is that of the frame and the top left corner stays put: a
    // frame at (10, 20) set to 300 by 200 ends at (310, 220).
    setFrame(URect(frame.left, frame.top, frame.left + size.h, frame.top + size.v), false);
}

void UBaseView::getPosition(UPoint& out) {
    if (UWindow* window = getOwnWindow())
        window->getPosition(out);
    else
        out = UPoint(frame.left, frame.top);
}

void UBaseView::setPosition(const UPoint& topLeft) {
    // Recorded even when no window exists yet: openWindow, when it reads the stored kind, forces
    // centring only while this flag is clear.
    flags2 |= kPositionSet;
    if (UWindow* window = getOwnWindow()) {
        window->setPosition(topLeft);
        return;
    }
    URect moved(frame);
    moved.moveTo(topLeft);
    setFrame(moved, false);
}

int32 UBaseView::toFront() {
    UWindow* window = getOwnWindow();
    if (!window)
        return 0;
    window->toFront();
    return 1;
}

void UBaseView::setKeepPosition(bool on) {
    // Without an own window the request is dropped, not remembered for a later one.
    if (UWindow* window = getOwnWindow())
        window->setWindowState(UWindow::kPlaced, on);
}

void UBaseView::closeWindow() {
    // Uses getWindow rather than getOwnWindow, so this closes the window even when other views
    // share it.
    if (UWindow* window = getWindow(); window && window != static_cast<UView*>(this))
        window->closeWindow();
}

// --- CmObject and UView ---------------------------------------------------------------

bool UBaseView::saveAttributes(FAttributes& attributes) {
    if (UWindow* window = getOwnWindow()) {
        FObject* object =
            window->getController() ? FObject::unknownToObject(window->getController()) : nullptr;
        // A window whose controller is this view is left out, since the two could otherwise keep
        // calling each other. A window with no controller is still asked, as null differs from
        // this view. loadAttributes follows the same rule.
        if (object != static_cast<FObject*>(this))
            window->saveAttributes(attributes);
        if (object)
            object->dropReference();
    }
    return true;
}

bool UBaseView::loadAttributes(FAttributes& attributes) {
    if (UWindow* window = getOwnWindow()) {
        FObject* object =
            window->getController() ? FObject::unknownToObject(window->getController()) : nullptr;
        if (object != static_cast<FObject*>(this))
            window->loadAttributes(attributes);
        if (object)
            object->dropReference();
    }
    return true;
}

bool UBaseView::open() {
    bool opened = UView::open();
    if (UWindow* window = getOwnWindow())
        window->open();
    return opened;
}

bool UBaseView::close() {
    // Done before the base class closes the view, while the window still has to be found to clear
    // its focus controller.
    if (isOpen())
        resetFocusController();
    bool closed = UView::close();
    if (UWindow* window = getOwnWindow())
        window->close();
    return closed;
}

UScheme* UBaseView::getScheme() {
    return scheme ? scheme : UView::getScheme();
}

const UBrush* UBaseView::getBackgroundColor() {
    return (flags2 & kOwnBackground) ? &background : UView::getBackgroundColor();
}

void UBaseView::setTitle(const char16* text) {
    UView::setTitle(text);
    if (UWindow* window = getOwnWindow())
        window->setTitle(text);
}

bool UBaseView::onChildSizeRequest(UView* child, const URect& rect, bool redraw) {
    // A null child skips the move, but a sole child's parent view is still refitted below.
    if (child)
        child->setFrame(rect, redraw);
    // The sole child of a view in a parent: the view fits around it, which
    // asks the parent for its new frame.
    if (parent && getChildCount() == 1)
        sizeToFit(0, 0);
    return true;
}

// Clears the window's focus controller only if it is still this view's; one that another view has
// set since then stays.
void UBaseView::resetFocusController() {
    if (!controller || !(flags2 & kTracksFocusController))
        return;
    UWindow* window = getWindow();
    if (window && window != static_cast<UView*>(this) && window->getFocusController() == controller)
        window->setFocusController(nullptr);
}

void UBaseView::removed(UView* from) {
    resetFocusController();
    UView::removed(from);
}

void UBaseView::attached(UView* to) {
    UWindow* window = getWindow();
    if (window && window != static_cast<UView*>(this)) {
        // An empty target leaves alone whatever the window already has.
        if (!enterTarget.isEmpty())
            window->setEnterTarget(getEnterTarget());
        CmObject* shape = getTemplateShape();
        if (shape && shape->isOfClass(UWindowShape::kClassName, true))
            window->setShape(static_cast<UWindowShape*>(shape));
    }
    UView::attached(to);
}

// The controller is noted before UView handles the click and given to the window afterwards. The
// pointer is tested again because handling the click may change the controller, and setController
// then clears it.
bool UBaseView::onMouseDown(const Point& where) {
    bool tracks = controller && (flags2 & kTracksFocusController);
    if (tracks)
        pendingFocusController = controller;
    bool handled = UView::onMouseDown(where);
    if (tracks && pendingFocusController) {
        UWindow* window = getWindow();
        if (window && window != static_cast<UView*>(this))
            window->setFocusController(pendingFocusController);
        pendingFocusController = nullptr;
    }
    return handled;
}

// The answer 1 says that the view tracks a focus controller, even if no window was there to
// receive it.
int32 UBaseView::activateFocusController() {
    if (!controller || !(flags2 & kTracksFocusController))
        return 0;
    UWindow* window = getWindow();
    if (window && window != static_cast<UView*>(this))
        window->setFocusController(controller);
    return 1;
}

int32 UBaseView::handleMessage(FMessage& message) {
    if (message.isMessage("ContextMenu")) {
        int32 result = 0;
        // The item is offered only if the view was once opened with the stored kind and sits
        // directly in a window.
        if ((stateFlags & kKindFromState) && isWindow(parent)) {
            CmObject* object = message.getObject("Menu");
            if (object && object->isOfClass(UMenu::kClassName, true)) {
                auto* menu = static_cast<UMenu*>(object);
                if (UMenuItem* item = menu->addCommandItem(translatedText(u"Always on Top"),
                                                           kAlwaysOnTopTag, this))
                    item->changeFlags(UMenuItem::kChecked, windowKind == kPanelKind);
            }
            // In showContextMenu only 1 and -1 end the walk, so 2 lets the parents add their items
            // too. A nonzero answer from the controller replaces it and can stop the walk.
            result = 2;
        }
        if (int32 answer = passToController(message))
            result = answer;
        return result;
    }
    if (message.isMessage("MenuSelect")) {
        if (int32 answer = passToController(message))
            return answer;
        int64 tag = 0;
        if (message.getInt("Tag", tag) != kResultOk || tag != kAlwaysOnTopTag)
            return 0;
        // Switches between document and panel. Centring is off, so the new window takes the
        // position of the old one, and openWindow stores the new kind.
        if (windowKind == kDocumentKind)
            openWindow(kPanelKind, false, true, nullptr);
        else if (windowKind == kPanelKind)
            openWindow(kDocumentKind, false, true, nullptr);
        return 1;
    }
    if (message.isMessage("SetActivePane")) {
        UWindow* window = getWindow();
        if (window && window != static_cast<UView*>(this) && !enterTarget.isEmpty())
            window->setEnterTarget(getEnterTarget());
        if (int32 answer = passToController(message))
            return answer;
        return 1;
    }
    UWindow* window = getWindow();
    // Only a view sharing its window forwards other messages here, and the controller's answer is
    // final, even 0. A view with its own window skips this, as openWindow gave that window the
    // controller.
    if (!getOwnWindow() && controller && window && window != static_cast<UView*>(this)) {
        FObject* object = FObject::unknownToObject(controller);
        bool self = object == static_cast<FObject*>(this);
        if (object)
            object->dropReference();
        if (!self)
            return controller->notify(message);
    }
    return UView::handleMessage(message);
}

// --- Windows --------------------------------------------------------------------------

void UBaseView::storeWindowKind(int32 kind, bool overwrite) {
    FDefaultPool* pool = FDefaultPool::instance();
    const char* section = getName();
    // Without a pool or a name there is no section to write to, and the kind is not remembered.
    if (!pool || !*section)
        return;
    int32 stored = 0;
    if (!overwrite && pool->getInt(section, "State", &stored))
        return;
    pool->setInt(section, "State", kind);
}

UWindow* UBaseView::openWindow(int32 kind, bool center, bool open, UWindow* parentWindow) {
    fillInName();
    // The kind comes from the State entry under the view's name and falls back to a document
    // window. The value read passes through the same checks as one given by the caller.
    if (kind == kStoredKind) {
        stateFlags |= kKindFromState;
        int32 stored = kDocumentKind;
        FDefaultPool* pool = FDefaultPool::instance();
        if (!pool || name.isEmpty() || !pool->getInt(name.chars8(), "State", &stored))
            stored = kDocumentKind;
        kind = stored;
        if (!(flags2 & kPositionSet))
            center = true;
    }

    if (kind == kNoWindow) {
        if (!isWindow(parent))
            return nullptr;
        auto* old = static_cast<UWindow*>(parent);
        URect moved(frame);
        // A view that had the window to itself takes over the window's position, so its frame
        // tells where it was. In a shared window the frame stays as it is.
        if (getOwnWindow()) {
            UPoint position;
            old->getPosition(position);
            moved.moveTo(position);
        }
        // The view has to leave before the window closes, or it would be closed along with it.
        old->removeView(this);
        old->closeWindow();
        setFrame(moved, true);
        windowKind = kNoWindow;
        return old;
    }

    // Document windows are made here directly; the other three kinds depend on the windowMaker
    // hook being set.
    bool known = kind == kDocumentKind ||
                 ((kind == kPanelKind || kind == kPopupKind || kind == kDialogKind) && windowMaker);
    UWindow* old = getWindow();
    if (old == static_cast<UView*>(this))
        old = nullptr;
    // A view already in a window can only change to a document or panel window. Popups and dialogs
    // are possible only for a view that has none.
    if (!known || (old && kind != kDocumentKind && kind != kPanelKind))
        return nullptr;

    UPoint oldPosition(0, 0);
    if (old) {
        // The old window's parent replaces the caller's argument, so the new window hangs under
        // the same parent.
        parentWindow = old->getParentWindow();
        old->getPosition(oldPosition);
        Point offset;
        if (IPlatformWindow* platform = old->getPlatformWindow())
            platform->getFrameBorders(kind == kDocumentKind ? 0 : 1, offset);
        URect moved(frame);
        moved.moveTo(offset);
        parent->removeView(this);
        old->closeWindow();
        setFrame(moved, true);
    }

    // Hosted plug-in views ask for window styles of their own.
    CmDLinkedList hosted;
    collectChildrenOfClass("UPlugView", hosted, true);
    // The bits are added to the member itself, so they also apply to windows opened later for this
    // view.
    for (int32 i = 0; i < hosted.getCount(); i++) {
        auto* view = static_cast<UView*>(hosted.at(i));
        if (view->isOfClass("UPlugViewObsolete", true))
            windowStyle |= 0x100000;
        else if (plugViewStyle)
            windowStyle |= plugViewStyle(view);
    }
    CmDLinkedList obsolete;
    collectChildrenOfClass("UPlugViewObsolete", obsolete, true);
    if (obsolete.getCount())
        windowStyle |= 0x100000;

    UWindow* window = kind == kDocumentKind ? new UDocWindow(frame, windowStyle, "")
                                            : windowMaker(kind, frame, windowStyle, getTitle());
    if (!window)
        return nullptr;
    // Stored only once the window exists, so a maker that fails leaves the remembered kind
    // unchanged.
    storeWindowKind(kind, true);
    if (scheme)
        window->setScheme(scheme);
    // The settings are passed directly because the view is not in the window yet, so getOwnWindow
    // would not find it.
    window->setTitle(getTitle());
    window->setController(controller);
    window->setIdentifier(getName());
    window->setSizeLimits(sizeLimits);
    window->setSavedRect(savedRect);
    if (flags2 & kOwnBackground)
        window->setBackgroundColor(background);
    if (!enterTarget.isEmpty())
        window->setEnterTarget(getEnterTarget());

    URect local = window->getLocalRect();
    // Keeps the size but moves to the window's local origin: with an origin of (0, 0), a frame
    // from (50, 60) to (350, 260) becomes (0, 0) to (300, 200).
    setFrame(
        URect(local.left, local.top, local.left + frame.getWidth(), local.top + frame.getHeight()),
        false);
    setAttachFlags(kAttachAll);
    window->addView(this);

    // Must follow addView: setPosition moves the window only once the view is its sole child, and
    // before that would shift the view's frame.
    if (center)
        window->centerOnScreen();
    else
        setPosition(oldPosition);
    if (parentWindow)
        parentWindow->addChildWindow(window);
    if (old)
        window->setWindowState(UWindow::kPlaced, true);
    // The controller hears of the window before it opens and can still adjust it. The message only
    // borrows the window.
    if (controller) {
        auto* message = new FMessage("Windowized");
        message->setObject("Window", window, FMessage::kBorrow);
        controller->notify(*message);
        message->dropReference();
    }
    if (open)
        window->open();
    // Set last, so code called while the window opens still sees the previous kind.
    windowKind = kind;
    return window;
}

// --- Context menus ---------------------------------------------------------------------

int32 UBaseView::showContextMenu(UView* view, bool atMouse) {
    if (!view)
        return 0;
    uint32 menuFlags = ULanguage::isAsianLanguage(ULanguage::instance().getLanguage())
                           ? uint32(UMenuItem::kFixedMnemonic)
                           : 0;
    auto* menu = new UMenu(nullptr, menuFlags);
    Point where;
    UWindow* window = view->getWindow();
    if (atMouse) {
        UDesktop::instance()->getMousePosition(where);
        if (window && !window->isFrontWindow())
            window->toFront();
    } else {
        view->localToScreenPoint(where);
    }

    auto* message = new FMessage("ContextMenu");
    message->setObject("Menu", menu, FMessage::kBorrow);
    message->setObject("BaseView", view, FMessage::kBorrow);
    message->setObject("Window", window, FMessage::kBorrow);
    int32 checked = 0;
    bool show = true;
    for (UView* asked = view; asked; asked = asked->getParent()) {
        // A separator goes in only if items were added since the last one. Two items from the
        // first view give a count of 2, then a separator makes it 3; a parent that adds nothing
        // leaves 3, so no second separator follows.
        if (menu->getItemCount() > checked) {
            menu->addSeparator();
            checked = menu->getItemCount();
        }
        // Each view gets the point in its own coordinates, always worked out from the unchanged
        // screen point.
        Point local(where);
        asked->screenToLocalPoint(local);
        message->setObject("Where", new UPoint(local.h, local.v), FMessage::kOwn);
        // An answer of 1 stops the walk and shows what was collected, -1 stops it and shows
        // nothing, and other values pass on to the parent.
        int32 answer = asked->handleMessage(*message);
        if (answer == 1)
            break;
        if (answer == -1) {
            show = false;
            break;
        }
    }
    // The message only borrowed the menu, which therefore remains usable until its own reference
    // is dropped at the end.
    message->dropReference();
    int32 result = 0;
    if (show) {
        menu->hideRedundantSeparators();
        if (menu->countVisibleLeaves() > 0) {
            menu->popup(where, -1, nullptr, UMenu::kNoPreselection);
            result = 1;
        }
    }
    menu->dropReference();
    return result;
}

// Unlike showContextMenu, this takes a finished menu and drops no reference, so the menu stays the
// caller's.
int32 UBaseView::popupMenu(UMenu* menu, UView* view) {
    if (!menu)
        return 0;
    Point where;
    UDesktop::instance()->getMousePosition(where);
    UWindow* window = view ? view->getWindow() : nullptr;
    if (window && !window->isFrontWindow())
        window->toFront();
    menu->hideRedundantSeparators();
    // Counted after the separators are hidden; a menu with nothing visible is not popped up and
    // gives 0.
    if (menu->countVisibleLeaves() == 0)
        return 0;
    menu->popup(where, -1, nullptr, UMenu::kNoPreselection);
    return 1;
}

}  // namespace Kestrovan
