// The script context of GUI descriptions: it owns the engine's runtime,
// defines the script globals ("port", "scheme", "skin", "alert", "console",
// "view", "theApp", the classes "Bitmap", "Rect", "Timer" and the function
// "DebugPrint"), and binds "view" and "port" to the view a script runs for.
// The program never calls initialize, so description scripts stay off: a
// skin read from disk runs no code. Once a context exists it still compiles
// only the scripts of descriptions built into the program (no file).
#pragma once

#include "base/fstring.h"
#include "components/fscriptbinding.h"

namespace Kestrovan {

class FTagNode;
class UIScript;
class USDrawDevice;
class USView;

class UIScriptContext : public FScriptContext {
    FCLASS(UIScriptContext, FScriptContext)

public:
    // Takes over the caller's reference of the runtime; becomes the default
    // context when none is set.
    explicit UIScriptContext(IScriptRuntime* runtime = nullptr);
    ~UIScriptContext() override;
    UIScriptContext(const UIScriptContext&) = delete;
    UIScriptContext& operator=(const UIScriptContext&) = delete;
    const MetaClass* getMetaClass() const override { return nullptr; }
    CmObject* clone() const override { return nullptr; }

    // Sets scripting up once: a runtime of the first script engine, a
    // context on it and its globals. True when a default context exists.
    static bool initialize();
    // Defines the globals on the runtime, in their fixed order.
    bool defineGlobals();
    // Binds "view" and "port" to a UView (a fresh draw port with the scheme's
    // label font); null unbinds; any other object changes nothing.
    void setView(CmObject* view);

    USDrawDevice* getPortObject() const { return portObject; }
    USView* getViewObject() const { return viewObject; }

    // Compiles and runs the text of the element without a view; sourceName
    // names it in error reports ("file@onLoad").
    virtual bool runScript(FTagNode* script, const String& text, const char* sourceName);
    // Compiles the text of an "inline:" event handler; the script (one
    // reference for the caller), or null.
    virtual CmObject* runInlineScript(const String& text);
    // Compiles the whole text of a 'script' element; the script (one
    // reference for the caller), or null when it does not compile or the
    // description came from a file.
    virtual UIScript* compileScript(FTagNode* script, const String& text, const char* sourceName);

    // Only scripts of descriptions without a file run: their source name
    // starts with "@".
    static bool isBuiltInSource(const char* sourceName);

    // Null while no context exists (always, in this program). Inline, so
    // one pointer per process.
    static inline UIScriptContext* defaultContext = nullptr;

private:
    UIScript* compile(const String& text, const char* sourceName);

    USDrawDevice* portObject = nullptr;  // the engine holds it
    USView* viewObject = nullptr;        // the engine holds it
};

// The native function "DebugPrint": does nothing, answers 0.
int32 scriptDebugPrint(ScriptArgs* arguments, VariantValue* result);

}  // namespace Kestrovan
