/*
 * Stands in for another controller by sending each controller call on to it, or falling back to a
 * neutral default when it holds none. The constructor, setController and the destructor manage the
 * one reference to that controller. getInterface answers for the two basic interfaces itself, so
 * callers that ask for them keep talking to this object.
 */
#include "gui/values/udelegatingcontroller.h"

namespace Kestrovan {

UDelegatingController::UDelegatingController(IController* controller) : held(controller) {
    if (held)
        held->addReference();
}

UDelegatingController::~UDelegatingController() {
    if (held)
        held->dropReference();
    held = nullptr;
}

void UDelegatingController::setController(IController* controller) {
    // The new one first: the old may be the only holder of the new.
    if (controller)
        controller->addReference();
    // The member changes before the drop, so code that runs while the old controller goes away
    // already sees the new one. Setting the same controller again leaves its count as it was.
    IController* old = held;
    held = controller;
    if (old)
        old->dropReference();
}

int32 UDelegatingController::getInterface(const FUID& iid, void** obj) {
    if (iid == FUnknown::iid || iid == IController::iid) {
        addReference();
        *obj = static_cast<IController*>(this);
        return kResultOk;
    }
    if (held)
        return held->getInterface(iid, obj);
    *obj = nullptr;
    return kNoInterface;
}

int32 UDelegatingController::notify(FMessage& message) {
    return held ? held->notify(message) : 0;
}

UValue* UDelegatingController::getValue(const char* name) {
    return held ? held->getValue(name) : nullptr;
}

bool UDelegatingController::testCondition(const ConstString& condition) {
    return held ? held->testCondition(condition) : false;
}

IController* UDelegatingController::getController(const char* name) {
    return held ? held->getController(name) : nullptr;
}

UView* UDelegatingController::createView(FTagNode* element) {
    return held ? held->createView(element) : nullptr;
}

UView* UDelegatingController::viewCreated(UView* view, FTagNode* element) {
    // The view comes back instead of null, so a caller that uses the result keeps its view.
    return held ? held->viewCreated(view, element) : view;
}

void UDelegatingController::viewBuilt(UView* view, FTagNode* element) {
    if (held)
        held->viewBuilt(view, element);
}

}  // namespace Kestrovan
