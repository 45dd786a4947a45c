/*
 * Adapts window factories supplied by plug-ins to the host's window manager. registerFactory wraps
 * the plug-in's factory in a UPlugWindowFactory, which forwards identity, consent and window
 * creation to it and treats a missing factory as a refusal. unregisterFactory searches the
 * manager's list for that wrapper again. A wrapper holds a reference on the plug-in's factory for
 * its whole life.
 */
#include "gui/app/uplugwindowmanager.h"

#include <cstring>

#include "gui/app/uwindowmanager.h"
#include "gui/views/iwindow.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Plug-ins reach the window manager by the interface ID alone.
MetaClass plugWindowManagerClass(nullptr, &UPlugWindowManager::create, &IWindowManager::iid);

// Null equals nothing, not even null, so a window without an identifier is not matched to a
// factory without an ID.
bool sameText(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

}  // namespace

// --- UPlugWindowFactory -------------------------------------------------------------------

UPlugWindowFactory::UPlugWindowFactory(IPlugWindowFactory* factory) : UWindowFactory(true) {
    plugFactory = factory;
    if (plugFactory)
        plugFactory->addReference();
}

// Used by clone: unlike the first constructor it does not pass true to the base, so the copy is
// not entered in the manager's list.
UPlugWindowFactory::UPlugWindowFactory(IPlugWindowFactory* factory, Unregistered)
    : plugFactory(factory) {
    if (plugFactory)
        plugFactory->addReference();
}

UPlugWindowFactory::~UPlugWindowFactory() {
    if (plugFactory)
        plugFactory->dropReference();
}

CmObject* UPlugWindowFactory::clone() const {
    return new UPlugWindowFactory(plugFactory, Unregistered{});
}

const char* UPlugWindowFactory::getFactoryID() {
    return plugFactory ? plugFactory->getFactoryId() : nullptr;
}

bool UPlugWindowFactory::isFactoryOf(UWindow* window) {
    return window && sameText(window->getIdentifier(), getFactoryID());
}

// The plug-in consents with 0; any other result, or no plug-in factory, refuses.
bool UPlugWindowFactory::mayCloseWindow(UWindow* window, CmObject* context) {
    return plugFactory &&
           plugFactory->acceptsWindow(window ? window->asIWindow() : nullptr, context) == 0;
}

UWindow* UPlugWindowFactory::createWindow(CmObject* context) {
    FUnknown* made = plugFactory ? plugFactory->createWindow(context) : nullptr;
    if (!made)
        return nullptr;
    FObject* object = FObject::unknownToObject(made);
    UWindow* window = nullptr;
    if (object) {
        // The query's own reference goes at once; the plug-in's stays with
        // the window.
        if (object->isOfClass("UWindow", true))
            window = static_cast<UWindow*>(static_cast<CmObject*>(object));
        object->dropReference();
    }
    // What the plug-in made is not a UWindow, so its reference is given back here; otherwise that
    // reference passes to the caller with the window.
    if (!window)
        made->dropReference();
    return window;
}

// The plug-in is asked first; when it refuses, the base class is not called and the answer is
// false.
bool UPlugWindowFactory::saveState(UWindow* window, FAttributes* tree, CmObject* context) {
    return mayCloseWindow(window, context) && UWindowFactory::saveState(window, tree, context);
}

// --- UPlugWindowManager -------------------------------------------------------------------

FObject* UPlugWindowManager::create() {
    return new UPlugWindowManager;
}

int32 UPlugWindowManager::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IWindowManager>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

int32 UPlugWindowManager::registerFactory(IPlugWindowFactory* factory) {
    // The manager's list holds the wrapper; this reference goes.
    auto* wrapper = new UPlugWindowFactory(factory);
    wrapper->dropReference();
    return 0;
}

int32 UPlugWindowManager::unregisterFactory(IPlugWindowFactory* factory) {
    UWindowManager* manager = UWindowManager::instance();
    if (!factory)
        return 1;
    // Only wrappers of plug-in factories are candidates: first the one of
    // this very factory, then one whose plug-in factory has the same ID.
    const CmLinkedList& factories = manager->getFactories();
    // The two passes keep factories with a shared ID apart: with A and B both named x,
    // unregistering B finds B's own wrapper, where a search by ID alone would stop at A.
    UPlugWindowFactory* found = nullptr;
    for (int32 i = 0; i < factories.getCount() && !found; i++) {
        CmObject* entry = factories.at(i);
        if (entry && entry->isOfClass("UPlugWindowFactory", true) &&
            static_cast<UPlugWindowFactory*>(entry)->getPlugFactory() == factory)
            found = static_cast<UPlugWindowFactory*>(entry);
    }
    const char* id = factory->getFactoryId();
    for (int32 i = 0; i < factories.getCount() && !found && id; i++) {
        CmObject* entry = factories.at(i);
        if (entry && entry->isOfClass("UPlugWindowFactory", true) &&
            sameText(static_cast<UPlugWindowFactory*>(entry)->getFactoryID(), id))
            found = static_cast<UPlugWindowFactory*>(entry);
    }
    // Answers 0 only when a wrapper was found and the manager agreed to remove it, else 1.
    return found && manager->unregisterFactory(found) ? 0 : 1;
}

}  // namespace Kestrovan
