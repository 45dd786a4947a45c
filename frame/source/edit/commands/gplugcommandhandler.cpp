// GPlugCommandHandler: external action handlers in the dispatch.
#include "edit/commands/gplugcommandhandler.h"

#include "components/fmessage.h"
#include "edit/commands/gaction.h"

namespace Kestrovan {

// Adapts an external handler to the manager's messages: each message carries a GAction, whose
// category and name are passed to the handler, and the handler's result is turned into 1, 0 or -1.
// The wrapper keeps its handler referenced from construction to destruction.
GPlugCommandHandler::GPlugCommandHandler(IActionHandler* handler) : handler(handler) {
    if (handler)
        handler->addReference();
}

GPlugCommandHandler::~GPlugCommandHandler() {
    if (handler)
        handler->dropReference();
}

int32 GPlugCommandHandler::handleMessage(FMessage& message) {
    CmObject* object = message.getObject("Action");
    if (!handler || !object || !object->isOfClass(GAction::kClassName, true))
        return 0;
    auto* action = static_cast<GAction*>(object);
    const char* category = action->getCategory().chars8();
    const char* name = action->getName().chars8();
    // Both messages share one call; the flag tells the handler to answer without acting.
    bool test = message.isMessage("CanInterpret");
    if (test || message.isMessage("Interpret")) {
        int32 answer = handler->interpret(category, name, test);
        return answer == IActionManager::kDone             ? 1
               : answer == IActionManager::kNotImplemented ? -1
                                                           : 0;
    }
    if (message.isMessage("EditorCanInterpret")) {
        IEditorActionHandler* editor = nullptr;
        // Editor support is optional, so a handler lacking that interface simply answers 0.
        if (handler->getInterface(IEditorActionHandler::iid, reinterpret_cast<void**>(&editor)) !=
                kResultOk ||
            !editor)
            return 0;
        int32 answer = editor->canInterpretInEditor(category, name);
        // The interface query handed over a reference, which is given back once the answer is
        // stored.
        editor->dropReference();
        return answer == 0 ? 1 : 0;
    }
    return 0;
}

}  // namespace Kestrovan
