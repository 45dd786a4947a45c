#include "frame/mac/cocoacommands.h"

#include "edit/commands/gcommand.h"

namespace Kestrovan {

// A temporary command of the category and name, fired with no key: whether
// it does anything is the command system's business.
bool fireFrameworkCommand(const char* category, const char* name) {
    if (!category || !name || !*name)
        return false;
    GCommand command(category, name, static_cast<const char16*>(nullptr));
    return command.fire(0) > 0;
}

bool canFireFrameworkCommand(const char* category, const char* name) {
    if (!category || !name || !*name)
        return false;
    GCommand command(category, name, static_cast<const char16*>(nullptr));
    return command.canFire(nullptr);
}

}  // namespace Kestrovan
