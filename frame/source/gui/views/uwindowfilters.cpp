/*
 * Answers yes or no for one candidate object at a time. The window tests go through asWindow,
 * which turns null and objects of other classes into a null pointer, so these fail the test
 * instead of being miscast; the title test is given a view and needs no cast. Some filters accept
 * before that step when they were given nothing to compare with.
 */
#include "gui/views/uwindowfilters.h"

#include <cstring>
#include <string_view>

#include "gui/values/fcontroller.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

UWindow* asWindow(CmObject* object) {
    return object && object->isOfClass(UWindow::kClassName, true) ? static_cast<UWindow*>(object)
                                                                  : nullptr;
}

}  // namespace

bool UWindowTypeFilter::accept(CmObject* object) {
    UWindow* window = asWindow(object);
    return window && window->getWindowType() == type;
}

bool UViewTitleFilter::acceptView(UView* view) {
    std::u16string_view wanted(title ? title : u"");
    return std::u16string_view(view->getTitle()) == wanted;
}

bool UWindowControllerFilter::accept(CmObject* object) {
    UWindow* window = asWindow(object);
    return window && window->getController() == controller;
}

bool UControllerIdFilter::accept(CmObject* object) {
    UWindow* window = asWindow(object);
    if (!window)
        return false;
    if (!className)
        return true;
    IController* controller = window->getController();
    if (!controller)
        return false;
    // A successful getInterface hands out a reference, so the path past this check has to reach
    // the dropReference below.
    void* found = nullptr;
    if (controller->getInterface(FObject::iid, &found) != kResultOk || !found)
        return false;
    auto* controllerObject = static_cast<FObject*>(found);
    bool accepted = controllerObject->isOfClass(CmObject::kClassName, true) &&
                    controllerObject->isOfClass(className, true);
    // The window keeps the controller alive.
    controllerObject->dropReference();
    return accepted;
}

bool UWindowClassFilter::accept(CmObject* object) {
    if (!className)
        return true;
    UWindow* window = asWindow(object);
    if (!window)
        return false;
    if (window->isOfClass(className, true))
        return true;
    // Only the first child is looked at, not later siblings or deeper views.
    UView* first = window->getFirstChild();
    return first && first->isOfClass(className, true);
}

UWindowModelFilter::UWindowModelFilter(CmObject* model, const char* attribute)
    : message(kMessageID), withModel(model != nullptr) {
    // The one message built here serves all later accept calls.
    if (model)
        message.setObject(attribute ? attribute : kModel, model, FMessage::kBorrow);
}

bool UWindowModelFilter::accept(CmObject* object) {
    if (!withModel)
        return true;
    UWindow* window = asWindow(object);
    return window && window->handleMessage(message) == 1;
}

bool UWindowDefaultIdFilter::accept(CmObject* object) {
    UWindow* window = asWindow(object);
    // A null identifier matches no window, unlike a null class name in the class filters, which
    // accepts.
    return window && identifier && std::strcmp(window->getIdentifier(), identifier) == 0;
}

}  // namespace Kestrovan
