/*
 * Supplies the default steps for making, restoring and saving windows, which a concrete factory
 * overrides where it needs to. restoreWindow runs createWindow and then applyState; as the base
 * createWindow returns null, restoring gives null until a subclass makes windows.
 */
#include "gui/app/uwindowfactory.h"

#include "containers/fattributes.h"
#include "gui/app/uwindowmanager.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

UWindowFactory::UWindowFactory(bool registering) {
    if (registering)
        UWindowManager::instance()->registerFactory(this);
}

UWindow* UWindowFactory::createWindow(CmObject* /*context*/) {
    return nullptr;
}

UWindow* UWindowFactory::restoreWindow(FAttributes* tree, CmObject* context) {
    UWindow* window = createWindow(context);
    if (window)
        applyState(window, tree);
    return window;
}

bool UWindowFactory::applyState(UWindow* window, FAttributes* tree) {
    if (!window)
        return false;
    // A caller that already defers updates keeps its deferral and no update is made here;
    // otherwise one update follows the whole load.
    const bool wasDeferred = window->isUpdateDeferred();
    window->setUpdateDeferred(true);
    if (tree)
        window->loadAttributes(*tree);
    window->setWindowState(UWindow::kPlaced, true);
    window->setUpdateDeferred(wasDeferred);
    if (!wasDeferred)
        window->updateNow();
    window->open();
    return true;
}

bool UWindowFactory::saveState(UWindow* window, FAttributes* tree, CmObject* /*context*/) {
    return window && tree && window->saveAttributes(*tree);
}

}  // namespace Kestrovan
