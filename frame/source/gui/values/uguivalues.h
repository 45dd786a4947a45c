// UGuiValues: the process-wide registry of the values that exist only for the
// user interface, named by the window descriptions that bind controls to them.
// A name says the value's scope, kind and start:
//     ctrl:bool[:true]           per controller, on/off, on with "true"
//     glob:int[:min[:max[:value]]] shared by the whole process, an integer
// further parts only make a name distinct. "ctrl:" values are shared by the
// views of one controller and live while somebody holds them; "glob:" values
// live until the process ends.
// GuiValueEntry: one name, its owner and its value.
#pragma once

#include "base/fstring.h"
#include "containers/cmarray.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

class IController;

class GuiValueEntry : public CmObject {
    FCLASS(GuiValueEntry, CmObject)

public:
    // The value is made from the name (null when the name makes none).
    GuiValueEntry(const char* name, IController* owner);
    // Drops the name; the value is never touched.
    ~GuiValueEntry() override = default;

    // A copy of the name, the same owner and value; no reference of its own.
    GuiValueEntry* clone() const override;

    const String& getName() const { return name; }
    IController* getOwner() const { return owner; }
    UValue* getValue() const { return value; }

    // The value a name asks for, with its creation reference; null when the
    // scope or kind is unknown.
    static UValue* makeValue(const char* name);

private:
    GuiValueEntry(const GuiValueEntry& other);

    String name;
    IController* owner;
    UValue* value;
};

class UGuiValues : public CmObject {
    FCLASS(UGuiValues, CmObject)

public:
    // The value of the name for the controller, made on first request; the
    // caller receives one reference. Null when the name has neither prefix
    // or makes no value.
    static UValue* lookup(const char* name, IController* controller);
    // The registry, made on first use.
    static UGuiValues& instance();

    // Releases the global values and stops watching the per-controller ones.
    ~UGuiValues() override;

    // Forgets a per-controller value that goes away.
    void objectUpdated(CmObject* changed, int32 message) override;

    int32 getControllerValueCount() const { return controllerValues.getCount(); }
    int32 getGlobalValueCount() const { return globalValues.getCount(); }

private:
    UGuiValues();

    GuiValueEntry* find(const CmArray& list, const char* name, IController* owner) const;
    UValue* lookupController(const char* name, IController* controller);
    UValue* lookupGlobal(const char* name);

    CmArray controllerValues;
    CmArray globalValues;
};

}  // namespace Kestrovan
