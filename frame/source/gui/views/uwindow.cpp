#include "gui/views/uwindow.h"

#include "gui/values/fcontroller.h"

namespace Kestrovan {

UWindow::~UWindow() {
    if (controller)
        controller->dropReference();
    controller = nullptr;
}

void UWindow::setController(IController* newController) {
    if (newController == controller)
        return;
    if (newController) {
        FObject* object = FObject::unknownToObject(newController);
        bool isSelf = object == this;
        if (object)
            object->dropReference();
        if (isSelf)
            return;
        newController->addReference();
    }
    IController* old = controller;
    controller = newController;
    if (old)
        old->dropReference();
}

const char* UWindow::getIdentifier() {
    if (!identifier.isEmpty())
        return identifier.chars8();
    UView* first = getFirstChild();
    if (first && first->isOfClass("UBaseView", true) && !first->isExactClass("UBaseView")) {
        identifier.assignText8(first->getClassName());
    } else if (FObject* object = controller ? FObject::unknownToObject(controller) : nullptr) {
        // The window holds the controller: the reference of the request is
        // dropped at once.
        if (object->isOfClass(CmObject::kClassName, true))
            identifier.assignText8(object->getClassName());
        object->dropReference();
    }
    if (identifier.isEmpty())
        identifier.assignText8(getClassName());
    return identifier.chars8();
}

void UWindow::setIdentifier(const char* name) {
    identifier.assignText8(name ? name : "");
}

}  // namespace Kestrovan
