// IController and IHostController: the two faces of the object behind a
// window, a dialog or a part of a GUI description. Views, windows and the
// view builder call IController for named values, conditions, sub-controllers
// and the building of views; IHostController hands a value out as an
// interface with a reference for the caller.
//
// FController: the base implementation of both, from which every concrete
// controller derives. A controller without values answers every value lookup
// with null, every condition with false and leaves every view as the builder
// made it.
#pragma once

#include "containers/cmobject.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

class FTagNode;
class UView;

class IController : public FUnknown {
public:
    static constexpr FUID iid{0x61E8B7A2, 0xC0014A7E, 0x8274058E, 0x930171CD};

    // The answer to a message from the controller's window or views: 0 not
    // handled, 1 handled, 2 handled and others may see it too.
    virtual int32 notify(FMessage& message) = 0;
    // The controller's value of the name, no reference added; null when none.
    virtual UValue* getValue(const char* name) = 0;

    // The defaults below serve every implementation that does not override
    // them.

    // A condition that a GUI description asks for.
    virtual bool testCondition(const ConstString& /*condition*/) { return false; }
    // The sub-controller of the name, no reference added.
    virtual IController* getController(const char* /*name*/) { return nullptr; }
    // The controller's own view for a description element; null lets the
    // builder build the element.
    virtual UView* createView(FTagNode* /*element*/) { return nullptr; }
    // The view to use in place of one the builder has just made.
    virtual UView* viewCreated(UView* view, FTagNode* /*element*/) { return view; }
    // The view is completely built from its element.
    virtual void viewBuilt(UView* /*view*/, FTagNode* /*element*/) {}

protected:
    ~IController() = default;
};

class IHostController : public FUnknown {
public:
    static constexpr FUID iid{0xB08C9B01, 0xB808459F, 0x8916F3C8, 0x44E358B1};

    // The named value's interface with one reference for the caller; null
    // when there is no such value.
    virtual IValue2* getValueInterface(const char* name) = 0;

protected:
    ~IHostController() = default;
};

class FController : public CmObject, public IController, public IHostController {
    FCLASS(FController, CmObject)

public:
    FController() = default;
    // Announces that it is going away (message 2), so that values whose
    // target it is forget it.
    ~FController() override;

    // The IController and IHostController parts besides FObject's answers;
    // each successful request adds one reference.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // A new controller: there is nothing to copy.
    FController* clone() const override;

    // The object's own message handling.
    int32 notify(FMessage& message) override;
    // No values here.
    UValue* getValue(const char* name) override;
    // The value face of getValue's value, with a reference added.
    IValue2* getValueInterface(const char* name) override;
};

}  // namespace Kestrovan
