// IEditUnitHost: what the edit units, their viewers and the gadgets that
// join an editor ask of the editor that holds them. The edit controller
// answers it from its interface query; a unit keeps its host without a
// reference.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class FMessage;
class GActionProcessorBase;
class GEditUnitController;
class UWindow;

class IEditUnitHost : public FUnknown {
public:
    static constexpr FUID iid{0x335F9211, 0x448C45AA, 0xA0BDE1E7, 0x1E8916DD};

    // Appends the unit (taking over the caller's reference) and tells it
    // its host; false for null or a unit already there.
    virtual bool addUnit(GEditUnitController* unit) = 0;
    // Takes the unit out and drops the host's reference; false when it was
    // not there.
    virtual bool removeUnit(GEditUnitController* unit) = 0;
    // False when it is the active unit already.
    virtual bool setActiveUnit(GEditUnitController* unit) = 0;
    virtual GEditUnitController* getActiveUnit() const = 0;
    // The editor's window; none while it has none.
    virtual UWindow* findWindow() = 0;
    // The processor the editor's actions are performed in; none when it
    // has none.
    virtual GActionProcessorBase* getActionProcessor() = 0;
    // Told true when a manipulation or a drag in one of the viewers starts,
    // false when it ends.
    virtual void onManipulation(bool started) = 0;
    // The editor's answer to the message (0 not handled, 1 handled, -1
    // refused).
    virtual int32 handleMessage(FMessage& message) = 0;

protected:
    ~IEditUnitHost() = default;
};

}  // namespace Kestrovan
