// The device panels of the studio: the panel makers, the panel strip's
// factory and the studio's operations on panels.
#include <cstring>

#include "components/fmessage.h"
#include "devices/pdevice.h"
#include "devices/ppanelmaker.h"
#include "devices/ppanelstrip.h"
#include "devices/pstudio.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/app/ubaseview.h"
#include "gui/app/uwindowmanager.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuitem.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// Sent both when a panel opens and when it closes. Listeners tell the two apart by "Window", which
// tellPanelListeners sets only on opening.
const char* kOpenClose = "Device Panel OpenClose";

// A null other matches nothing, not even an empty ID, while an ID without characters is compared
// as "".
bool sameID(const String& id, const char* other) {
    return other && std::strcmp(id.chars8() ? id.chars8() : "", other) == 0;
}

// The panel strip factory of the process: registered at start-up, released
// when the process ends.
struct GlobalStripFactory {
    GlobalStripFactory() : factory(new PPanelStripFactory(true)) {}
    ~GlobalStripFactory() { factory->dropReference(); }
    PPanelStripFactory* factory;
};
GlobalStripFactory globalStripFactory;

}  // namespace

// --- PPanelMaker -----------------------------------------------------------------------------

PPanelMaker::PPanelMaker(bool registering, const char* id, const char16* title, CmObject* owner,
                         Creator creator)
    : UWindowFactory(registering),
      id(id ? id : ""),
      title(title ? title : u""),
      owner(owner),
      creator(creator),
      registered(registering) {}

// Both calls do nothing the second time, so a maker that removePanel has already closed and
// unregistered can be destroyed without repeating either step.
PPanelMaker::~PPanelMaker() {
    closeView();
    unregister();
}

CmObject* PPanelMaker::clone() const {
    // Made with registering false, so the copy's own unregister has nothing to undo.
    auto* copy = new PPanelMaker(false, id.chars8(), title.chars16(), owner, creator);
    copy->view = view;
    return copy;
}

// Makers are ordered by ID, byte by byte, with the result of strcmp reduced to -1, 0 or 1. Other
// objects are ordered by address, converted to integers because comparing unrelated pointers
// directly has no specified order.
int32 PPanelMaker::compare(const CmObject* other) const {
    if (other && other->isOfClass(kClassName, true)) {
        const char* mine = id.chars8() ? id.chars8() : "";
        const String& theirs = static_cast<const PPanelMaker*>(other)->id;
        int32 order = std::strcmp(mine, theirs.chars8() ? theirs.chars8() : "");
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    auto a = reinterpret_cast<uintptr_t>(this), b = reinterpret_cast<uintptr_t>(other);
    return a < b ? -1 : a > b ? 1 : 0;
}

// The old view is detached but not closed. Being a dependent of the new one is what lets
// objectUpdated clear the pointer later.
void PPanelMaker::setView(UView* newView) {
    if (view)
        view->detachDependent(this);
    view = newView;
    if (view)
        view->attachDependent(this);
}

void PPanelMaker::closeView() {
    UView* old = view;
    if (!old)
        return;
    // Detached and forgotten before the window closes, so the closing does not come back through
    // objectUpdated and the listeners get no close message on this path.
    old->detachDependent(this);
    view = nullptr;
    if (UWindow* window = old->getWindow())
        window->closeWindow();
}

void PPanelMaker::unregister() {
    if (!registered)
        return;
    registered = false;
    UWindowManager::instance()->unregisterFactory(this);
}

void PPanelMaker::objectUpdated(CmObject* changed, int32 message) {
    // The view going away by itself, not through closeView, ends up here. The pointer is cleared
    // first, so listeners that ask getPanelWindow during the notification no longer find the
    // window.
    if (changed && changed == view && message == 2) {
        view->detachDependent(this);
        view = nullptr;
        if (PStudio* studio = PStudio::getStudio())
            studio->notifyPanelClosed(this);
        return;
    }
    UWindowFactory::objectUpdated(changed, message);
}

bool PPanelMaker::isFactoryOf(UWindow* window) {
    if (!window || !view)
        return false;
    // A panel's view can be a window itself or sit inside one as its first child. Both forms come
    // out of openPanelWindow.
    return static_cast<UView*>(window) == view || window->getFirstChild() == view;
}

// An open panel gives its present window; otherwise one is made without being shown. In both cases
// the window is returned with one more reference than it had.
UWindow* PPanelMaker::createWindow(CmObject*) {
    UWindow* window = view ? view->getWindow() : nullptr;
    if (!window)
        if (PStudio* studio = PStudio::getStudio())
            window = studio->openPanelWindow(this, false);
    if (window)
        window->addReference();
    return window;
}

// --- PPanelStripFactory ---------------------------------------------------------------------

PPanelStripFactory* PPanelStripFactory::getGlobal() {
    return globalStripFactory.factory;
}

bool PPanelStripFactory::isFactoryOf(UWindow* window) {
    return window && window->isExactClass(PPanelStrip::kClassName);
}

UWindow* PPanelStripFactory::createWindow(CmObject*) {
    UDesktop* desktop = UDesktop::instance();
    UWindow* strip = desktop->findWindowByModel(PPanelStrip::kClassName, nullptr);
    if (!strip) {
        if (PStudio* studio = PStudio::getStudio())
            studio->showPanelStrip();
        // showPanelStrip returns nothing, so the desktop is searched a second time for the strip
        // it made.
        strip = desktop->findWindowByModel(PPanelStrip::kClassName, nullptr);
    }
    if (strip)
        strip->addReference();
    return strip;
}

// --- The studio's panels ----------------------------------------------------------------------

PPanelMaker* PStudio::getPanelMaker(int32 index) const {
    // Indexes from menu tags arrive unchecked, so the range test here is what protects
    // togglePanel. An index holds only until a panel is added or removed.
    if (index < 0 || index >= panelMakers.getCount())
        return nullptr;
    return static_cast<PPanelMaker*>(panelMakers.at(index));
}

bool PStudio::addPanel(const char* id, const char16* title, CmObject* owner,
                       PPanelMaker::Creator creator) {
    auto* maker = new PPanelMaker(true, id, title, owner, creator);
    panelMakers.addSorted(maker);
    // The list holds the maker from here on, so the reference from new is given back and the
    // pointer is not used again.
    maker->dropReference();
    // An open strip is rebuilt to take in the change; a closed one stays closed.
    if (panelStrip)
        renewPanelStrip();
    if (GCommandManager* commands = GCommandManager::instance())
        commands->registerCommand("Devices", id);
    signalChange(kPanelsChanged);
    return true;
}

// Removes one panel per call. A null id takes the owner's first panel, so an owner with three
// panels needs three such calls, and a fourth returns false. The same ID under another owner is
// left alone.
bool PStudio::removePanel(const char* id, CmObject* owner) {
    PPanelMaker* found = nullptr;
    for (int32 i = 0; i < panelMakers.getCount() && !found; i++) {
        PPanelMaker* maker = getPanelMaker(i);
        if (maker->getOwner() == owner && (!id || sameID(maker->getID(), id)))
            found = maker;
    }
    if (!found)
        return false;
    // Closing and unregistering come before the removal, because the list may hold the last
    // reference and the maker may be gone afterwards.
    found->closeView();
    found->unregister();
    panelMakers.remove(found);
    if (panelStrip)
        renewPanelStrip();
    signalChange(kPanelsChanged);
    return true;
}

bool PStudio::getPanelInfo(int32 index, String& id, String& title) const {
    PPanelMaker* maker = getPanelMaker(index);
    if (!maker)
        return false;
    id.assignString(maker->getID());
    title.assignString(maker->getTitle());
    return true;
}

void PStudio::buildPanelMenu(UMenu* menu) {
    if (!menu)
        return;
    for (int32 i = 0; i < panelMakers.getCount(); i++) {
        PPanelMaker* maker = getPanelMaker(i);
        String title(maker->getTitle());
        title.widen(0);
        // The list index goes into the low bits of the tag, where handleMessage reads it back. A
        // menu built before panels were added or removed may therefore point at other panels.
        if (UMenuItem* item = menu->addCommandItem(title.chars16(), kPanelMenuTag | i, this))
            item->setName(maker->getID().chars8());
    }
}

// Returns the window when it was opened or brought to the front, and null when it was closed,
// refused to close or could not be made.
UWindow* PStudio::togglePanel(int32 index) {
    PPanelMaker* maker = getPanelMaker(index);
    if (!maker)
        return nullptr;
    if (!maker->getView())
        return openPanelWindow(maker, true);
    UWindow* window = maker->getView()->getWindow();
    if (!window)
        return nullptr;
    // An ordinary window that is covered is raised by the first call and closed by the next. A
    // UPanel skips the raising and goes straight to closing.
    if (!window->isOfClass(UPanel::kClassName, true) && !window->isFrontWindow()) {
        window->toFront();
        return window;
    }
    UController* controller = UController::peekInstance();
    // While the application quits, canClose is not asked, so the window cannot hold up the
    // quitting.
    if ((controller && controller->isQuitting()) || window->canClose())
        window->closeWindow();
    return nullptr;
}

UWindow* PStudio::togglePanelByID(const char* id) {
    for (int32 i = 0; i < panelMakers.getCount(); i++)
        if (sameID(getPanelMaker(i)->getID(), id))
            return togglePanel(i);
    return nullptr;
}

UWindow* PStudio::openPanelWindow(PPanelMaker* maker, bool show) {
    if (!maker || !maker->getCreator())
        return nullptr;
    UView* view = nullptr;
    {
        // The system scheme applies only while the creator runs. The braces end the override
        // before the view is put into a window.
        UScheme::OverrideScope panelScheme(UScheme::systemScheme);
        view = maker->getCreator()(maker->getOwner());
    }
    if (!view)
        return nullptr;
    // Set before any window is opened, so the maker already follows the view while that happens.
    maker->setView(view);
    UWindow* window = nullptr;
    // Three kinds of view: a window is used as it is, a UBaseView opens its own, and anything else
    // gets a window made around it.
    if (view->isOfClass(UWindow::kClassName, true)) {
        window = static_cast<UWindow*>(view);
    } else if (view->isOfClass(UBaseView::kClassName, true)) {
        window = static_cast<UBaseView*>(view)->openWindow(4, false, show, nullptr);
    } else {
        window = PDeviceNode::makeWindowAround(
            view, Rect(100, 100, view->getWidth(), view->getHeight()), true);
    }
    if (window) {
        // With show false, as createWindow asks, the open call is left out, but the window still
        // joins the desktop and the listeners still hear of it.
        if (show)
            window->open();
        window->attachToDesktop();
        tellPanelListeners(maker, window);
    }
    return window;
}

// Only looks and never opens: null means either an unknown ID or a panel without a window.
UWindow* PStudio::getPanelWindow(const char* id) const {
    for (int32 i = 0; i < panelMakers.getCount(); i++) {
        PPanelMaker* maker = getPanelMaker(i);
        if (sameID(maker->getID(), id))
            return maker->getView() ? maker->getView()->getWindow() : nullptr;
    }
    return nullptr;
}

// A null window means the panel has closed. Each listener gets a message of its own, released
// after the call, and the window in it is only borrowed.
void PStudio::tellPanelListeners(PPanelMaker* maker, UWindow* window) {
    CmIterator* walk = panelListeners.newIterator();
    while (walk && !walk->done()) {
        CmObject* listener = walk->next();
        if (!listener)
            continue;
        auto* message = new FMessage(kOpenClose);
        message->setString8("ID", maker->getID().chars8());
        if (window)
            message->setObject("Window", window, FMessage::kBorrow);
        listener->handleMessage(*message);
        message->dropReference();
    }
    delete walk;
}

void PStudio::notifyPanelClosed(PPanelMaker* maker) {
    if (maker)
        tellPanelListeners(maker, nullptr);
}

// The close is needed, since showPanelStrip merely raises a strip that already exists and would
// not build one from the changed panel list.
void PStudio::renewPanelStrip() {
    closePanelStrip();
    showPanelStrip();
}

void PStudio::closePanelStrip() {
    UWindow* strip = panelStrip;
    if (!strip)
        return;
    // Cleared and detached before closing, so objectUpdated does not handle the strip's closing a
    // second time.
    panelStrip = nullptr;
    strip->detachDependent(this);
    strip->closeWindow();
}

void PStudio::showPanelStrip() {
    if (panelStrip) {
        panelStrip->toFront();
        return;
    }
    panelStrip = new PPanelStrip;
    // Through this attachment objectUpdated learns that the strip has gone and clears panelStrip.
    panelStrip->attachDependent(this);
}
