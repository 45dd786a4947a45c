// IController and FController: the controller interface that the view
// builder asks for the values of a template by name, and the standard
// controller object. The application core owns these; until its controller
// is built they live beside the values, which are the first controllers.
// The view-building operations of the interface (createView, viewCreated,
// viewBuilt) come with the views that call them.
#pragma once

#include "containers/cmobject.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

class IController : public FUnknown {
public:
    static constexpr FUID iid{0x43FD251A, 0x3B6746FA, 0xA60DC666, 0xD5BC6617};

    // The answer of the message: 0 not handled.
    virtual int32 notify(FUnknown* sender, FMessage& message) = 0;
    // The value of the name, no reference added; null when none.
    virtual UValue* getValue(const char* name) = 0;
    virtual bool testCondition(const char* condition) = 0;
    virtual IController* getController(const char* name) = 0;

protected:
    ~IController() = default;
};

class FController : public CmObject, public IController {
    FCLASS(FController, CmObject)

public:
    FController() = default;
    // Announces that it is going away (message 2), so that values whose
    // target it is forget it.
    ~FController() override { FObject::signalChange(2); }

    int32 getInterface(const FUID& iid, void** obj) override {
        if (supplyInterface<IController>(this, iid, obj))
            return kResultOk;
        return CmObject::getInterface(iid, obj);
    }
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // The object's own message handling.
    int32 notify(FUnknown*, FMessage& message) override { return handleMessage(message); }
    UValue* getValue(const char*) override { return nullptr; }
    bool testCondition(const char*) override { return false; }
    IController* getController(const char*) override { return nullptr; }

    // The value face of getValue's value, with a reference added.
    IValue* getValueInterface(const char* name) {
        UValue* value = getValue(name);
        return value ? value->getIValue() : nullptr;
    }
};

}  // namespace Kestrovan
