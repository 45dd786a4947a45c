// UDelegatingController: an IController that passes every call on to another
// controller that it holds with one reference. The class that derives from it
// supplies the reference counting of the object (it mixes the delegating
// controller in beside its own object base).
#pragma once

#include "gui/values/fcontroller.h"

namespace Kestrovan {

class UDelegatingController : public IController {
public:
    // Holds a reference to the controller when it is not null.
    explicit UDelegatingController(IController* controller = nullptr);
    // Drops the held controller.
    virtual ~UDelegatingController();

    UDelegatingController(const UDelegatingController&) = delete;
    UDelegatingController& operator=(const UDelegatingController&) = delete;

    // Drops the reference to the old controller and holds one to the new.
    void setController(IController* controller);
    // The held controller, no reference added; may be null.
    IController* getHeldController() const { return held; }

    // FUnknown and IController answer this object (a reference added through
    // the deriving class); anything else is asked of the held controller.
    // Without one: -1 and null.
    int32 getInterface(const FUID& iid, void** obj) override;

    // Each passed to the held controller; without one, the defaults of
    // IController (notify 0, getValue null).
    int32 notify(FMessage& message) override;
    UValue* getValue(const char* name) override;
    bool testCondition(const ConstString& condition) override;
    IController* getController(const char* name) override;
    UView* createView(FTagNode* element) override;
    UView* viewCreated(UView* view, FTagNode* element) override;
    void viewBuilt(UView* view, FTagNode* element) override;

private:
    IController* held;
};

}  // namespace Kestrovan
