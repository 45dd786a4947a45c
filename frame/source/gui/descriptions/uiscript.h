// UIScript: one script of a description as an event handler of a built view
// runs it: the script's name and a copy of its text, so that it stays
// usable after the description that held it is gone.
#pragma once

#include "base/fstring.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class FTagNode;

class UIScript : public CmObject {
    FCLASS(UIScript, CmObject)

public:
    // The name and text of a 'script' element of a description.
    explicit UIScript(FTagNode* script);
    UIScript(const String& name, const String& text) : name(name), text(text) {}
    const MetaClass* getMetaClass() const override { return nullptr; }
    CmObject* clone() const override { return new UIScript(name, text); }

    const String& getName() const { return name; }
    const String& getText() const { return text; }

private:
    String name;
    String text;
};

}  // namespace Kestrovan
