// The script binding: the framework has no interpreter of its own. A plug-in
// component of the category "ScriptEngine" supplies one; the engine list
// loads the first such component on demand and makes runtimes from it.
// FScriptContext wraps a runtime and shows its errors on a console, FScript
// is one compiled script, FScriptObject a framework object that scripts see,
// with properties keyed by number and methods.
#pragma once

#include "base/imemoryallocator.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmobject.h"
#include "containers/fintattributelist.h"

namespace Kestrovan {

class CmVariant;
class FConsole;
class FScriptContext;
struct ScriptArgs;
struct ScriptClassInfo;
struct ScriptValue;
class IScriptObject;

// A function of the host that scripts call by name; 0 success.
using ScriptNativeFunction = int32 (*)(ScriptArgs* arguments, VariantValue* result);
struct VariantValue;

// An error of a script as the runtime reports it. Null texts count as empty.
struct ScriptErrorRecord {
    int32 reserved1;
    int32 reserved2;
    int32 code;
    const char* message;
    const char* source;  // the script's name or file
    int32 line;
    int32 reserved3;
    const char* detail;
};

class IScriptErrorHook {
public:
    virtual void reportError(const ScriptErrorRecord* record) = 0;

protected:
    ~IScriptErrorHook() = default;
};

// A runtime of a script engine. Results: 0 success.
class IScriptRuntime : public FUnknown {
public:
    virtual void attach(FScriptContext* context) = 0;
    virtual void setErrorHook(IScriptErrorHook* hook) = 0;
    virtual int32 compile(int32* handle, const char* text, int32 length, int32 flags,
                          const char* source) = 0;
    // result: null, or a holder the runtime fills.
    virtual int32 execute(int32 handle, VariantValue* result) = 0;
    virtual void releaseScript(int32 handle) = 0;

    // What a host that defines its own classes and globals asks besides; a
    // runtime that offers none of it refuses (1).
    // The context the runtime was attached to.
    virtual FScriptContext* getContext() { return nullptr; }
    // Raises a script error with the message.
    virtual int32 reportError(const char* /*message*/, int32 /*code*/) { return kResultFalse; }
    // Makes the class known under its record's name.
    virtual int32 defineClass(const ScriptClassInfo* /*info*/) { return kResultFalse; }
    // Keeps the object under the name; the runtime takes over the caller's
    // reference when it answers 0.
    virtual int32 defineObject(const char* /*name*/, IScriptObject* /*object*/) {
        return kResultFalse;
    }
    virtual int32 defineFunction(const char* /*name*/, ScriptNativeFunction /*function*/,
                                 int32 /*argumentCount*/, int32 /*flags*/) {
        return kResultFalse;
    }
    // Calls a script function; its result goes to result.
    virtual int32 callFunction(int32 /*reserved*/, int32 /*function*/, ScriptArgs* /*arguments*/,
                               ScriptValue* /*result*/) {
        return kResultFalse;
    }

protected:
    ~IScriptRuntime() = default;
};

class IScriptEngine : public FUnknown {
public:
    static constexpr FUID iid{0xFA57B748, 0x74B14BD8, 0x9E19D58E, 0x8F047380};

    // 0 success.
    virtual int32 initialize(FUnknown* hostContext) = 0;
    // 0 success; *runtime carries one reference for the caller.
    virtual int32 createRuntime(IScriptRuntime** runtime, int32 flags) = 0;

protected:
    ~IScriptEngine() = default;
};

// Text in a result holder allocated by the engine carries this type bit; it
// goes back to the engine's allocator.
constexpr uint16 kScriptEngineAllocated = 0x100;

// The process-wide memory allocator: the one the plug-in host layer
// registers in the class registry under IMemoryAllocator's ID, or null where
// no such layer is linked. It lives to the end of the process; the caller
// holds no reference.
IMemoryAllocator* hostMemoryAllocator();

// One loaded engine: its interface and the component it came from, one
// reference each.
class FLoadedEngine : public CmObject {
public:
    FLoadedEngine(IScriptEngine* engine, FUnknown* component);
    ~FLoadedEngine() override;

    IScriptEngine* getEngine() const { return engine; }
    FUnknown* getComponent() const { return component; }

private:
    IScriptEngine* engine;
    FUnknown* component;
};

// The loaded engines. The first list made in the process is the
// process-wide one until it is destroyed.
class FScriptEngineList : public CmLinkedList {
public:
    static constexpr const char* kCategory = "ScriptEngine";

    FScriptEngineList();
    ~FScriptEngineList() override;

    static FScriptEngineList* instance() { return processList; }

    // Loads the first "ScriptEngine" component when no engine is loaded yet,
    // then asks the first engine for a new runtime (one reference for the
    // caller). Null when there is no engine or no runtime.
    IScriptRuntime* createRuntime();

private:
    bool loadFirstEngine();

    inline static FScriptEngineList* processList = nullptr;
};

class FScriptContext : public CmObject, public IScriptErrorHook {
    FCLASS(FScriptContext, CmObject)

public:
    // Takes over the caller's reference of the runtime.
    explicit FScriptContext(IScriptRuntime* runtime);
    ~FScriptContext() override;
    FScriptContext(const FScriptContext&) = delete;
    FScriptContext& operator=(const FScriptContext&) = delete;

    IScriptRuntime* getRuntime() const { return runtime; }
    FConsole* getConsole() const { return console; }
    // Keeps the console (a reference added); null removes it.
    void setConsole(FConsole* newConsole);

    // Compiles the text (a negative length: up to the terminator); the
    // script's handle, 0 for no text or a failed compile.
    int32 run(const char* text, int32 length, const char* source);

    // One line on the console: "source(line): Error code: 'message' detail".
    void reportError(const ScriptErrorRecord* record) override;

private:
    IScriptRuntime* runtime;
    FConsole* console = nullptr;
};

class FScript : public CmObject {
    FCLASS(FScript, CmObject)

public:
    // Adds a reference to the context.
    FScript(int32 handle, FScriptContext* context);
    // Releases the compiled script, then the context.
    ~FScript() override;
    FScript(const FScript&) = delete;
    FScript& operator=(const FScript&) = delete;

    int32 getHandle() const { return handle; }
    FScriptContext* getContext() const { return context; }
    // Runs the script; the value it yields goes to result when given. True
    // when the runtime reports success.
    bool execute(CmVariant* result);

private:
    int32 handle;
    FScriptContext* context;
};

class IScriptObject : public FUnknown {
public:
    static constexpr FUID iid{0x2E7C3C7C, 0x5DFA4340, 0xBD91244A, 0x51679FE7};

    // The name under which scripts see the object.
    virtual const char* getName() = 0;
    // 0 when handled; 1 when not.
    virtual int32 setProperty(uint32 id, const VariantValue* value) = 0;
    virtual int32 getProperty(uint32 id, VariantValue* value) = 0;
    virtual int32 invokeMethod(int32 method, void* arguments, VariantValue* result) = 0;
    // The class record through which the engine knows the object's class;
    // null for an object defined without one.
    virtual const ScriptClassInfo* getClassInfo() { return nullptr; }

protected:
    ~IScriptObject() = default;
};

// A framework object seen by scripts. Subclasses name it and may make a
// property store; without one properties are not handled.
class FScriptObject : public CmObject, public IScriptObject {
    FCLASS(FScriptObject, CmObject)

public:
    FScriptObject() = default;
    ~FScriptObject() override;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    int32 setProperty(uint32 id, const VariantValue* value) override;
    int32 getProperty(uint32 id, VariantValue* value) override;
    // The base defines no methods: 1.
    int32 invokeMethod(int32 method, void* arguments, VariantValue* result) override;

protected:
    // Made by subclasses; freed with the object.
    FIntAttributeList* properties = nullptr;
};

}  // namespace Kestrovan
