/*
 * Gives a controller without values its default answers; getValueInterface goes through the
 * virtual getValue, so a subclass overriding only that serves both lookups.
 */
#include "gui/values/fcontroller.h"

namespace Kestrovan {

FController::~FController() {
    // Sent from the destructor's body, while the base parts still exist for listeners.
    FObject::signalChange(UValue::kDestroyed);
}

int32 FController::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IController>(this, iid, obj) ||
        supplyInterface<IHostController>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

FController* FController::clone() const {
    return new FController;
}

int32 FController::notify(FMessage& message) {
    return handleMessage(message);
}

UValue* FController::getValue(const char*) {
    return nullptr;
}

IValue2* FController::getValueInterface(const char* name) {
    UValue* value = getValue(name);
    return value ? value->getIValue() : nullptr;
}

}  // namespace Kestrovan
