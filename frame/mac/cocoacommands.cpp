#include "frame/mac/cocoacommands.h"

#include "components/fmessage.h"
#include "edit/commands/gcommandmanager.h"

namespace Kestrovan {

bool fireFrameworkCommand(const char* category, const char* name) {
    GAction* action = new GAction(category, name);
    FMessage* message = new FMessage("Interpret");
    message->setObject("Action", action, FMessage::kBorrow);
    GCommandManager* manager = GCommandManager::instance();
    bool taken = manager && manager->dispatchToHandlers(*message) != 0;
    message->dropReference();
    action->dropReference();
    return taken;
}

bool canFireFrameworkCommand(const char* category, const char* name) {
    GCommandManager* manager = GCommandManager::instance();
    return category && name && *name && manager && manager->getCommandHandlers().getCount() > 0;
}

}  // namespace Kestrovan
