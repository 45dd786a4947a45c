/*
 * Connects the framework to a script engine supplied by a plug-in component. The engine list
 * creates and initializes that component at the first request for a runtime, and later requests
 * reuse it. A context takes over the runtime, compiles text into a handle and receives the
 * runtime's errors; a script holds the handle and keeps the context alive, because execution and
 * release both go through the context's runtime. Script objects answer property calls from a store
 * keyed by number. The order of release matters: script before runtime, engine before component.
 */
#include "components/fscriptbinding.h"

#include <cstdio>
#include <string>

#include "base/classfactory.h"
#include "base/variantvalue.h"
#include "components/fcomponentregistry.h"
#include "components/fscriptrecords.h"
#include "components/imodulefactory.h"
#include "containers/cmdelegatingunknown.h"
#include "containers/cmvariant.h"
#include "storage/fconsole.h"

namespace Kestrovan {

IMemoryAllocator* hostMemoryAllocator() {
    ClassFactory* factory = ClassFactory::instance();
    IMemoryAllocator* allocator =
        factory ? factory->createInstance<IMemoryAllocator>(IMemoryAllocator::iid.bytes())
                : nullptr;
    // The host's allocator is one object for the whole process: the
    // reference of the lookup is given back at once.
    if (allocator)
        allocator->dropReference();
    return allocator;
}

// FLoadedEngine

FLoadedEngine::FLoadedEngine(IScriptEngine* engine, FUnknown* component)
    : engine(engine), component(component) {}

FLoadedEngine::~FLoadedEngine() {
    if (engine)
        engine->dropReference();
    if (component)
        component->dropReference();
}

// FScriptEngineList

FScriptEngineList::FScriptEngineList() {
    if (!processList)
        processList = this;
}

FScriptEngineList::~FScriptEngineList() {
    // Ownership is switched on before the list is emptied, so removeAll also drops the entries,
    // and with them the engine and component references.
    setOwnership(kOwns);
    removeAll();
    if (processList == this)
        processList = nullptr;
}

bool FScriptEngineList::loadFirstEngine() {
    FComponentRegistry* registry = FComponentRegistry::instance();
    FUnknown* component = registry ? registry->createInstance(nullptr, kCategory, 0) : nullptr;
    if (!component)
        return false;
    IScriptEngine* engine = nullptr;
    if (component->getInterface(IScriptEngine::iid, reinterpret_cast<void**>(&engine)) !=
            kResultOk ||
        !engine) {
        component->dropReference();
        return false;
    }
    // An engine that refuses to initialize is not listed, so the next createRuntime tries again
    // from the start.
    if (engine->initialize(FStandardPluginContext::instance()) != kResultOk) {
        engine->dropReference();
        component->dropReference();
        return false;
    }
    // The entry's one reference is dropped when the list goes away.
    add(new FLoadedEngine(engine, component));
    return true;
}

IScriptRuntime* FScriptEngineList::createRuntime() {
    if (isEmpty() && !loadFirstEngine())
        return nullptr;
    auto* loaded = static_cast<FLoadedEngine*>(at(0));
    IScriptRuntime* runtime = nullptr;
    if (!loaded || loaded->getEngine()->createRuntime(&runtime, 0) != kResultOk)
        return nullptr;
    return runtime;
}

// FScriptContext

FScriptContext::FScriptContext(IScriptRuntime* runtime) : runtime(runtime) {
    if (runtime) {
        // The hook is set before attach, so errors raised while attaching already have a receiver.
        runtime->setErrorHook(this);
        runtime->attach(this);
    }
}

FScriptContext::~FScriptContext() {
    // With the console gone first, an error reported while the runtime is released ends in
    // reportError without output.
    setConsole(nullptr);
    if (runtime)
        runtime->dropReference();
}

void FScriptContext::setConsole(FConsole* newConsole) {
    // The new reference is taken before the old one is dropped, so setting the same console again
    // cannot destroy it in between.
    if (newConsole)
        newConsole->addReference();
    if (console)
        console->dropReference();
    console = newConsole;
}

int32 FScriptContext::run(const char* text, int32 length, const char* source) {
    if (!text || !*text || !runtime)
        return 0;
    if (length < 0)
        length = static_cast<int32>(std::char_traits<char>::length(text));
    int32 handle = 0;
    if (runtime->compile(&handle, text, length, 0, source) != kResultOk)
        return 0;
    return handle;
}

void FScriptContext::reportError(const ScriptErrorRecord* record) {
    if (!console || !record)
        return;
    auto text = [](const char* value) { return value ? value : ""; };
    char code[16] = "";
    // Code 0 leaves the field empty; a 32-bit number needs at most 11 characters and a terminator,
    // which fits.
    if (record->code != 0)
        std::snprintf(code, sizeof code, "%d", record->code);
    const char* format = "%s(%d): Error %s: '%s' %s\n";
    int size = std::snprintf(nullptr, 0, format, text(record->source), record->line, code,
                             text(record->message), text(record->detail));
    if (size < 0)
        return;
    std::string line(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(line.data(), line.size(), format, text(record->source), record->line, code,
                  text(record->message), text(record->detail));
    line.resize(static_cast<size_t>(size));
    console->write(line.c_str());
}

// FScript

FScript::FScript(int32 handle, FScriptContext* context) : handle(handle), context(context) {
    if (context)
        context->addReference();
}

FScript::~FScript() {
    if (context) {
        // The handle is released while the context, and through it the runtime, is still held; 0
        // means nothing was compiled.
        if (handle != 0 && context->getRuntime())
            context->getRuntime()->releaseScript(handle);
        context->dropReference();
    }
}


bool FScript::execute(CmVariant* result) {
    IScriptRuntime* runtime = context ? context->getRuntime() : nullptr;
    if (!runtime)
        return false;
    if (!result)
        return runtime->execute(handle, nullptr) == kResultOk;
    VariantValue holder;
    bool done = runtime->execute(handle, &holder) == kResultOk;
    if (done) {
        // Read the value without the engine's mark; texts are copied.
        VariantValue view;
        view.type = static_cast<uint16>(holder.type & ~kScriptEngineAllocated);
        view.intValue = holder.intValue;
        result->assignFrom(view);
    }
    // Emptied only after the copy, since the view shares the engine's text until then, and also
    // after a failed run, which may have left something in the holder. On failure result stays
    // untouched.
    emptyEngineValue(holder, hostMemoryAllocator());
    return done;
}

// FScriptObject

FScriptObject::~FScriptObject() {
    delete properties;
}

int32 FScriptObject::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IScriptObject>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

// Without a store the call is not handled. With one it counts as handled even if nothing is
// stored, as for a null value, a null object or an unlisted kind.
int32 FScriptObject::setProperty(uint32 id, const VariantValue* value) {
    if (!properties)
        return kResultFalse;
    if (!value)
        return kResultOk;
    switch (value->kind()) {
        case VariantValue::kInteger:
            properties->setInt(id, value->intValue);
            break;
        case VariantValue::kFloat:
            properties->setFloat(id, value->floatValue);
            break;
        case VariantValue::kString8:
            properties->setString8(id, value->string8 ? value->string8 : "");
            break;
        case VariantValue::kString16:
            properties->setString16(id, value->string16 ? value->string16 : u"");
            break;
        case VariantValue::kObject:
            // The store gets the foreign interface inside a wrapper object, and kOwn hands that
            // new wrapper over to it.
            if (value->object)
                properties->setObject(id, new CmDelegatingUnknown(value->object),
                                      FIntAttributeList::kOwn);
            break;
        default:
            break;
    }
    return kResultOk;
}

// A missing store or unknown id is not handled. A null value only asks whether the property
// exists. Otherwise value is emptied just before it is refilled, so a stored null object leaves
// the caller's value as it was.
int32 FScriptObject::getProperty(uint32 id, VariantValue* value) {
    FIntIDAttribute* record = properties ? properties->find(id) : nullptr;
    if (!record)
        return kResultFalse;
    if (!value)
        return kResultOk;
    switch (record->getKind()) {
        case FAttributeValue::kInt:
            value->empty();
            value->setInt(record->getInt64());
            break;
        case FAttributeValue::kFloat:
            value->empty();
            value->setFloat(record->getFloat());
            break;
        case FAttributeValue::kText:
            value->empty();
            if (record->getFlags() & FAttributeValue::kWide)
                value->setString16(record->getString16());
            else
                value->setString8(record->getString8());
            break;
        case FAttributeValue::kObject:
            if (CmObject* object = record->getObject()) {
                value->empty();
                value->setObject(object);
            }
            break;
        default:
            break;
    }
    return kResultOk;
}

int32 FScriptObject::invokeMethod(int32, void*, VariantValue*) {
    return kResultFalse;
}

}  // namespace Kestrovan
