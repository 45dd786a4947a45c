/*
 * Builds compiled scripts, which hold an engine handle, and display-only ones with handle 0, and
 * runs the compiled kind, binding a given view before the run and unbinding it afterwards.
 */
#include "gui/descriptions/uiscript.h"

#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/uiscriptcontext.h"

namespace Kestrovan {

UIScript::UIScript(int32 handle) : FScript(handle, UIScriptContext::defaultContext) {}

// Handle 0 makes isCompiled false, so run refuses such a script; a null element leaves name and
// text empty.
UIScript::UIScript(FTagNode* script) : FScript(0, nullptr) {
    if (!script)
        return;
    name = script->name;
    if (const String* body = script->getText())
        text = *body;
}

UIScript::UIScript(const String& name, const String& text)
    : FScript(0, nullptr), name(name), text(text) {}

bool UIScript::run(CmObject* view) {
    if (!isCompiled())
        return false;
    if (!view)
        return execute(nullptr);
    auto* context = static_cast<UIScriptContext*>(getContext());
    if (!context->isOfClass("UIScriptContext", true))
        return execute(nullptr);
    // Runs that nest share the binding: the inner run rebinds and clears it.
    context->setView(view);
    bool done = execute(nullptr);
    context->setView(nullptr);
    return done;
}

}  // namespace Kestrovan
