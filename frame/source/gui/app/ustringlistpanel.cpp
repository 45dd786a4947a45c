/*
 * Keeps a window with a single string list in it and passes row operations on to that list. create
 * builds both and has to come first: until then the row operations and show answer 5, and getCount
 * answers 0. The panel holds a reference of its own on each, so both pointers stay usable until
 * release gives them back at destruction.
 */
#include "gui/app/ustringlistpanel.h"

#include "gui/app/udocwindow.h"
#include "gui/lists/ustringlist.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kMarginMetric = 0;
constexpr int32 kNoWindow = 5;

}  // namespace

MetaClass UStringListPanel::metaClass("UStringListPanel", &UStringListPanel::createInstance,
                                      &IStringListPanel::iid, &CmObject::metaClass);

FObject* UStringListPanel::createInstance() {
    return new UStringListPanel;
}

UStringListPanel::~UStringListPanel() {
    // Has to run before release, which clears the pointer that closeWindow is called on.
    if (window && !window->isOpen())
        window->closeWindow();
    release();
}

void UStringListPanel::release() {
    if (list)
        list->dropReference();
    if (window)
        window->dropReference();
    list = nullptr;
    window = nullptr;
}

int32 UStringListPanel::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IStringListPanel>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

int32 UStringListPanel::create(const char* title) {
    if (window)
        return 1;
    // The window's own reference goes when it closes; the panel keeps one
    // of its own on it and on the list.
    window = new UDocWindow(URect(0, 0, kWindowSize, kWindowSize), kWindowStyle, title);
    window->addReference();
    UScheme* scheme = window->getScheme();
    if (!scheme)
        scheme = UScheme::getCurrent(UScheme::mainScheme);
    // Without any scheme the margin is 0 and the list fills the window. With a margin of 8, an
    // area 500 wide gives a list from 8 to 492.
    const int32 m = scheme ? scheme->getMetric(kMarginMetric) : 0;
    const URect area(0, 0, window->getWidth(), window->getHeight());
    list = new UStringList(URect(m, m, area.right - m, area.bottom - m), 0, kListStyle, 0, nullptr);
    list->setAttachFlags(UView::kAttachAll);
    // This second reference is the panel's; the first one goes with the list into the window.
    list->addReference();
    window->addView(list);
    window->centerOnScreen();
    return 0;
}

int32 UStringListPanel::show(bool visible) {
    if (!window)
        return kNoWindow;
    // Closing only hides the window: the panel shows it again, and closes
    // it for good as it goes.
    if (visible)
        window->open();
    else
        window->close();
    return 0;
}

int32 UStringListPanel::addString(const char16* text) {
    if (!list)
        return kNoWindow;
    list->addString(text);
    return 0;
}

int32 UStringListPanel::removeAll() {
    if (!list)
        return kNoWindow;
    list->removeAll();
    return 0;
}

int32 UStringListPanel::getCount() {
    return list ? list->getCount() : 0;
}

}  // namespace Kestrovan
