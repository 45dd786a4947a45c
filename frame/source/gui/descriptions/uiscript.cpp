#include "gui/descriptions/uiscript.h"

#include "gui/descriptions/ftagnode.h"

namespace Kestrovan {

UIScript::UIScript(FTagNode* script) {
    if (!script)
        return;
    name = script->name;
    if (const String* body = script->getText())
        text = *body;
}

}  // namespace Kestrovan
