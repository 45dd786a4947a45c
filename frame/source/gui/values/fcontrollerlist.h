// FControllerList: a controller made of named sub-controllers. It owns no
// values; it hands its sub-controllers out by name, so that a window
// description can switch to one of them for a part of a window, and passes
// messages and condition queries on to all of them.
// FControllerEntry: one name and the sub-controller it stands for.
#pragma once

#include "base/fstring.h"
#include "containers/cmlinkedlist.h"
#include "gui/values/fcontroller.h"

namespace Kestrovan {

class FControllerEntry : public CmObject {
    FCLASS(FControllerEntry, CmObject)

public:
    // A copy of the name and a reference to the controller (none for null).
    FControllerEntry(const char* name, IController* controller);
    ~FControllerEntry() override;

    // The same controller under a copy of the name, with a reference of its own.
    FControllerEntry* clone() const override;

    String& getName() { return name; }
    const String& getName() const { return name; }
    IController* getController() const { return controller; }

private:
    String name;
    IController* controller;
};

class FControllerList : public FController {
    FCLASS(FControllerList, FController)

public:
    FControllerList();
    ~FControllerList() override;

    // Appends an entry with a copy of the name and a reference to the
    // controller; answers the controller.
    IController* addController(const char* name, IController* controller);
    // Removes the first entry of this very controller; nothing when none.
    void removeController(IController* controller);
    // Null when the index is out of range.
    IController* getControllerAt(int32 index) const;
    // The entry's name as 8-bit text (empty when it cannot be converted);
    // null when the index is out of range.
    const char* getNameAt(int32 index);
    int32 getCount() const { return entries.getCount(); }

    // Asks each sub-controller in turn: 1 from one of them ends the walk and
    // is the answer; otherwise 2 when any answered 2, else 0. A message that
    // comes back while the list is passing one on answers 0.
    int32 notify(FMessage& message) override;
    // A controller list has no values of its own.
    UValue* getValue(const char*) override { return nullptr; }
    // True as soon as one sub-controller answers true.
    bool testCondition(const ConstString& condition) override;
    // The sub-controller of the name, no reference added. With path
    // resolution on, "a.b" is "b" of "a", and the entry named "a.b" when
    // that path leads nowhere.
    IController* getController(const char* name) override;

    bool resolvesPaths() const { return resolvePaths; }

protected:
    // For derived controllers; the list itself never sets it.
    void setResolvePaths(bool on) { resolvePaths = on; }

private:
    FControllerEntry* entryAt(int32 index) const;
    IController* findEntry(const char* name) const;
    IController* resolvePath(const char* name);

    CmLinkedList entries;
    bool resolvePaths;
    bool busy;
};

}  // namespace Kestrovan
