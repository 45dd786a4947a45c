// UIScript: one script of a description. Compiled by the script context, it
// holds the engine's handle and runs with a view bound to "view" and
// "port"; shown without a context, it keeps the element's name and a copy
// of its text, so that it stays usable after the description is gone.
#pragma once

#include "base/fstring.h"
#include "components/fscriptbinding.h"

namespace Kestrovan {

class FTagNode;

class UIScript : public FScript {
    FCLASS(UIScript, FScript)

public:
    // A compiled script on the default context.
    explicit UIScript(int32 handle);
    // The name and text of a 'script' element of a description (not compiled).
    explicit UIScript(FTagNode* script);
    UIScript(const String& name, const String& text);
    const MetaClass* getMetaClass() const override { return nullptr; }
    // A copy keeps name and text but never the handle, so that the compiled
    // script is released once.
    CmObject* clone() const override { return new UIScript(name, text); }

    const String& getName() const { return name; }
    const String& getText() const { return text; }
    bool isCompiled() const { return getHandle() != 0 && getContext(); }

    // Runs once. Without a view: true when the engine reports success. With a
    // view, bound for the run; the result is not meaningful then.
    bool run(CmObject* view);

private:
    String name;
    String text;
};

}  // namespace Kestrovan
