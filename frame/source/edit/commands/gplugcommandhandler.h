// GPlugCommandHandler: an external code's action handler (IActionHandler) as
// a command handler of the command manager: it turns the dispatch messages
// "Interpret", "CanInterpret" and "EditorCanInterpret" into calls of the
// handler's interface. It holds one reference on the handler.
#pragma once

#include "containers/cmobject.h"
#include "edit/commands/iactionmanager.h"

namespace Kestrovan {

class GPlugCommandHandler : public CmObject {
    FCLASS(GPlugCommandHandler, CmObject)

public:
    explicit GPlugCommandHandler(IActionHandler* handler);
    GPlugCommandHandler(const GPlugCommandHandler& other) : GPlugCommandHandler(other.handler) {}
    ~GPlugCommandHandler() override;

    IActionHandler* getHandler() const { return handler; }

    // "Interpret"/"CanInterpret": the handler's 0 gives 1, 4 gives -1, else
    // 0. "EditorCanInterpret": 1 when the handler can act on an editor.
    int32 handleMessage(FMessage& message) override;
    // A wrapper of the same handler with a reference of its own.
    GPlugCommandHandler* clone() const override { return new GPlugCommandHandler(*this); }

private:
    IActionHandler* handler;
};

}  // namespace Kestrovan
