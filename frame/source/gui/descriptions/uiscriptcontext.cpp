/*
 * Connects UI descriptions to a script engine: it creates a context, defines the objects and
 * classes scripts can use, compiles text into UIScript objects and runs them. The constructor
 * makes the first context the default one, and compile works only there. During a run with a view,
 * UIScript::run calls setView to point the shared port and view objects at it, then clears them
 * again. Event handlers reach the same path through the runner registered at startup.
 */
#include "gui/descriptions/uiscriptcontext.h"

#include "gui/descriptions/uiscript.h"
#include "gui/descriptions/usdrawobjects.h"
#include "gui/descriptions/usserviceobjects.h"
#include "gui/views/udrawport.h"
#include "gui/views/uieventcollection.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"

namespace Kestrovan {

namespace {

// Runs the script of an event handler with the handler's view.
void runHandlerScript(CmObject* script, UView* view) {
    if (script && script->isOfClass("UIScript", true))
        static_cast<UIScript*>(script)->run(view);
}

// Every program that builds views from descriptions runs their script
// handlers; a handler exists only once a script context made its script.
const bool scriptRunnerRegistered = [] {
    UIScriptExecutor::runner = &runHandlerScript;
    return true;
}();

}  // namespace

// Registered as DebugPrint: it ignores its arguments, leaves the result untouched and reports
// success, so scripts may call it without effect.
int32 scriptDebugPrint(ScriptArgs*, VariantValue*) {
    return kResultOk;
}

UIScriptContext::UIScriptContext(IScriptRuntime* runtime) : FScriptContext(runtime) {
    if (!defaultContext)
        defaultContext = this;
}

UIScriptContext::~UIScriptContext() {
    // Only the default context clears the pointer, so dropping a surplus one in initialize leaves
    // the default in place.
    if (defaultContext == this)
        defaultContext = nullptr;
}

bool UIScriptContext::initialize() {
    if (defaultContext)
        return true;
    // Scripting stays on for the rest of the run once it starts: the list
    // and the context are kept.
    FScriptEngineList* engines = FScriptEngineList::instance();
    if (!engines)
        engines = new FScriptEngineList;
    IScriptRuntime* runtime = engines->createRuntime();
    if (!runtime)
        return false;
    auto* context = new UIScriptContext(runtime);
    // The constructor claims defaultContext only when it is empty, so a mismatch means another
    // context got there first; this one is released and the existing default counts as success.
    if (defaultContext != context) {
        context->dropReference();
        return defaultContext != nullptr;
    }
    return context->defineGlobals();
}

bool UIScriptContext::defineGlobals() {
    IScriptRuntime* runtime = getRuntime();
    if (!runtime)
        return false;
    auto define = [runtime](const char* name, USObject* object) {
        if (runtime->defineObject(name, object->scriptInterface()) != kResultOk)
            object->dropReference();
    };
    portObject = new USDrawDevice;
    define("port", portObject);
    define("scheme", new USScheme);
    define("skin", new USSkin);
    define("alert", new USAlert);
    define("console", new USConsole(this));
    viewObject = new USView;
    define("view", viewObject);
    define("theApp", new USApplication);
    runtime->defineClass(&USBitmap::classInfo);
    runtime->defineClass(&USRect::classInfo);
    runtime->defineClass(&USTimer::classInfo);
    runtime->defineFunction("DebugPrint", &scriptDebugPrint, 1, 0);
    return true;
}

void UIScriptContext::setView(CmObject* object) {
    if (!object) {
        if (portObject)
            portObject->bind(nullptr);
        if (viewObject)
            viewObject->bind(nullptr);
        return;
    }
    // An object that is not a view returns before anything is bound, leaving the earlier bindings
    // as they were.
    if (!object->isOfClass("UView", true))
        return;
    auto* view = static_cast<UView*>(object);
    if (portObject) {
        auto* port = new UDrawPort(view);
        if (UScheme* scheme = view->getScheme())
            port->setFont(scheme->getFont(1));
        portObject->bind(port);
    }
    if (viewObject)
        viewObject->bind(view);
}

bool UIScriptContext::isBuiltInSource(const char* sourceName) {
    return sourceName && sourceName[0] == '@';
}

UIScript* UIScriptContext::compile(const String& text, const char* sourceName) {
    // UIScript pairs its handle with defaultContext, so a handle from another context would end up
    // with the wrong one.
    if (defaultContext != this)
        return nullptr;
    String body(text);
    const char* chars = body.chars8();
    int32 handle = run(chars, -1, sourceName);
    return handle != 0 ? new UIScript(handle) : nullptr;
}

bool UIScriptContext::runScript(FTagNode*, const String& text, const char* sourceName) {
    if (!isBuiltInSource(sourceName))
        return false;
    UIScript* script = compile(text, sourceName);
    if (!script)
        return false;
    // Runs without a view, so this call binds nothing; the reference is dropped only afterwards
    // because the script is needed until then.
    bool done = script->run(nullptr);
    script->dropReference();
    return done;
}

CmObject* UIScriptContext::runInlineScript(const String& text) {
    // Inline handlers are built only for descriptions built into the
    // program; their caller checks the description.
    return compile(text, nullptr);
}

UIScript* UIScriptContext::compileScript(FTagNode*, const String& text, const char* sourceName) {
    if (!isBuiltInSource(sourceName))
        return nullptr;
    return compile(text, sourceName);
}

}  // namespace Kestrovan
