#include "frame/mac/cocoacommands.h"

#include <vector>

#include "components/fmessage.h"
#include "edit/gcommandmanager.h"

namespace Kestrovan {

bool fireFrameworkCommand(const char* category, const char* name) {
    GAction* action = new GAction(category, name);
    FMessage* message = new FMessage("Interpret");
    message->setObject("Action", action, FMessage::kBorrow);
    bool taken = false;
    // Over a copy: a handler may remove itself.
    std::vector<CmObject*> handlers = GCommandManager::getCommandHandlers();
    for (CmObject* handler : handlers)
        if (handler->handleMessage(*message)) {
            taken = true;
            break;
        }
    message->dropReference();
    action->dropReference();
    return taken;
}

bool canFireFrameworkCommand(const char* category, const char* name) {
    return category && name && *name && !GCommandManager::getCommandHandlers().empty();
}

}  // namespace Kestrovan
