#include "gui/descriptions/fcontrolnodes.h"

namespace Kestrovan {

bool FSwitchNode::hasEventScripts() const {
    for (const String& script : eventScripts)
        if (!script.isEmpty())
            return true;
    return false;
}

}  // namespace Kestrovan
