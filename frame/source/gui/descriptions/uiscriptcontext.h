// The script context of GUI descriptions, as the description model reaches
// it: the default context, through which a description's scripts run. The
// program never starts one, so description scripts stay off: a skin read
// from disk runs no code. Whatever makes a context sets defaultContext.
#pragma once

#include "base/fstring.h"

namespace Kestrovan {

class CmObject;
class FTagNode;
class UIScript;

class UIScriptContext {
public:
    // Runs the script text of the element without a view; sourceName names
    // it in error reports ("@onLoad").
    virtual bool runScript(FTagNode* script, const String& text, const char* sourceName) = 0;
    // Runs the text of an "inline:" event handler; the script object it
    // answers (one reference for the caller), or null.
    virtual CmObject* runInlineScript(const String& /*text*/) { return nullptr; }
    // Compiles the whole text of a 'script' element; the callable script
    // (one reference for the caller), or null when it does not compile.
    virtual UIScript* compileScript(FTagNode* /*script*/, const String& /*text*/,
                                    const char* /*sourceName*/) {
        return nullptr;
    }

    // Null while no context exists (always, in this program). Inline, so
    // one pointer per process.
    static inline UIScriptContext* defaultContext = nullptr;

protected:
    ~UIScriptContext() = default;
};

}  // namespace Kestrovan
