// A small script engine and service for the tests of the script binding and
// the service manager. The system registers neither; tests register them in
// a component registry of their own. Both record what the framework asks of
// them, and each answer can be set to fail.
#pragma once

#include <string>
#include <vector>

#include "base/fobject.h"
#include "base/variantvalue.h"
#include "components/fscriptbinding.h"
#include "components/fservicemanager.h"

namespace KestrovanTest {

// The runtime compiles any text into the next handle and executes by
// handing out a copy of `value`.
class TestScriptRuntime : public Kestrovan::FObject, public Kestrovan::IScriptRuntime {
public:
    TestScriptRuntime() { live++; }
    ~TestScriptRuntime() override { live--; }

    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        return FObject::getInterface(iid, obj);
    }
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    void attach(Kestrovan::FScriptContext* context) override {
        attached = context;
        hookBeforeAttach = hook != nullptr;
    }
    void setErrorHook(Kestrovan::IScriptErrorHook* newHook) override { hook = newHook; }
    int32 compile(int32* handle, const char* text, int32 length, int32 flags,
                  const char* source) override {
        compiled.push_back(std::string(text, static_cast<size_t>(length)));
        sources.push_back(source ? source : "");
        compileFlags = flags;
        if (compileAnswer != Kestrovan::kResultOk)
            return compileAnswer;
        *handle = ++lastHandle;
        return Kestrovan::kResultOk;
    }
    int32 execute(int32 handle, Kestrovan::VariantValue* result) override {
        executed.push_back(handle);
        hadResult = result != nullptr;
        // Handed over as it is, the engine's mark included.
        if (result) {
            result->type = value.type;
            result->intValue = value.intValue;
        }
        return executeAnswer;
    }
    void releaseScript(int32 handle) override { released.push_back(handle); }

    Kestrovan::FScriptContext* attached = nullptr;
    Kestrovan::IScriptErrorHook* hook = nullptr;
    bool hookBeforeAttach = false;
    std::vector<std::string> compiled;
    std::vector<std::string> sources;
    int32 compileFlags = -1;
    std::vector<int32> executed;
    bool hadResult = false;
    std::vector<int32> released;
    int32 lastHandle = 0;
    int32 compileAnswer = Kestrovan::kResultOk;
    int32 executeAnswer = Kestrovan::kResultOk;
    // Handed out by execute; a test may give it the engine's allocation mark.
    Kestrovan::VariantValue value;

    inline static int32 live = 0;
};

// How the next engine the registry makes answers.
struct TestScriptEngineSettings {
    bool answersEngine = true;
    int32 initializeAnswer = Kestrovan::kResultOk;
    int32 runtimeAnswer = Kestrovan::kResultOk;
};

class TestScriptEngine : public Kestrovan::FObject, public Kestrovan::IScriptEngine {
public:
    static constexpr Kestrovan::FUID kClassID{0x5C817E57, 1, 2, 3};

    TestScriptEngine() { live++; }
    ~TestScriptEngine() override { live--; }

    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (answersEngine && Kestrovan::supplyInterface<IScriptEngine>(this, iid, obj))
            return Kestrovan::kResultOk;
        return FObject::getInterface(iid, obj);
    }
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    int32 initialize(Kestrovan::FUnknown* hostContext) override {
        initialized++;
        context = hostContext;
        return initializeAnswer;
    }
    int32 createRuntime(Kestrovan::IScriptRuntime** runtime, int32) override {
        if (runtimeAnswer != Kestrovan::kResultOk)
            return runtimeAnswer;
        *runtime = new TestScriptRuntime;
        runtimes++;
        return Kestrovan::kResultOk;
    }

    // The registry's create function: a new engine set up as `next` says.
    static Kestrovan::FUnknown* make(Kestrovan::FUnknown*, Kestrovan::FComponentDescription*) {
        created++;
        auto* engine = new TestScriptEngine;
        engine->answersEngine = next.answersEngine;
        engine->initializeAnswer = next.initializeAnswer;
        engine->runtimeAnswer = next.runtimeAnswer;
        return static_cast<FObject*>(engine);
    }

    bool answersEngine = true;
    int32 initializeAnswer = Kestrovan::kResultOk;
    int32 runtimeAnswer = Kestrovan::kResultOk;
    int32 initialized = 0;
    int32 runtimes = 0;
    Kestrovan::FUnknown* context = nullptr;

    inline static TestScriptEngineSettings next;
    inline static int32 created = 0;
    inline static int32 live = 0;
};

// A service that records every initialize and terminate in one log shared by
// all instances ("+name" and "-name").
class TestService : public Kestrovan::FObject, public Kestrovan::IPluginLifecycle {
public:
    explicit TestService(const std::string& name) : name(name) { live++; }
    ~TestService() override { live--; }

    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (answersLifecycle && Kestrovan::supplyInterface<IPluginLifecycle>(this, iid, obj))
            return Kestrovan::kResultOk;
        return FObject::getInterface(iid, obj);
    }
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    int32 initialize(Kestrovan::FUnknown* newContext) override {
        log.push_back("+" + name);
        context = newContext;
        contexts.push_back(newContext);
        return initializeAnswer;
    }
    int32 terminate() override {
        log.push_back("-" + name);
        return terminateAnswer;
    }

    // The registry's create function: a service named after the description,
    // set up from `failing` (names whose initialize fails) and `refusing`
    // (names whose terminate fails) and `silent` (no IPluginLifecycle).
    static Kestrovan::FUnknown* make(Kestrovan::FUnknown*,
                                     Kestrovan::FComponentDescription* description);

    std::string name;
    bool answersLifecycle = true;
    int32 initializeAnswer = Kestrovan::kResultOk;
    int32 terminateAnswer = Kestrovan::kResultOk;
    Kestrovan::FUnknown* context = nullptr;

    inline static std::vector<std::string> log;
    inline static std::vector<Kestrovan::FUnknown*> contexts;
    inline static std::vector<std::string> failing;
    inline static std::vector<std::string> refusing;
    inline static std::vector<std::string> silent;
    inline static std::vector<TestService*> made;
    inline static int32 live = 0;

    static void reset() {
        log.clear();
        contexts.clear();
        failing.clear();
        refusing.clear();
        silent.clear();
        made.clear();
    }
};

}  // namespace KestrovanTest
