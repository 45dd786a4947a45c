// A script runtime that records what the description-script layer defines
// on it (classes, global objects, functions), the errors raised and the
// functions called. It keeps the defined objects as an engine does and
// releases them when it goes. A test gives it a body to run on execute (the
// "script") and the answers of callFunction.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "components/fscriptrecords.h"
#include "support/testscripting.h"

namespace KestrovanTest {

class RecordingScriptEngine : public TestScriptRuntime {
public:
    ~RecordingScriptEngine() override {
        for (auto& entry : objects)
            entry.second->dropReference();
    }

    Kestrovan::FScriptContext* getContext() override { return attached; }
    int32 reportError(const char* message, int32 code) override {
        errors.push_back(message ? message : "");
        errorCodes.push_back(code);
        return Kestrovan::kResultOk;
    }
    int32 defineClass(const Kestrovan::ScriptClassInfo* info) override {
        classes.push_back(info);
        order.push_back(std::string("class ") + info->name);
        return Kestrovan::kResultOk;
    }
    int32 defineObject(const char* name, Kestrovan::IScriptObject* object) override {
        objects.emplace_back(name, object);
        order.push_back(std::string("object ") + name);
        return Kestrovan::kResultOk;
    }
    int32 defineFunction(const char* name, Kestrovan::ScriptNativeFunction function,
                         int32 argumentCount, int32 flags) override {
        functions.push_back({name, function, argumentCount, flags});
        order.push_back(std::string("function ") + name);
        return Kestrovan::kResultOk;
    }
    int32 callFunction(int32, int32 function, Kestrovan::ScriptArgs* arguments,
                       Kestrovan::ScriptValue* result) override {
        calls.push_back(function);
        callArgumentCounts.push_back(arguments ? arguments->count : -1);
        if (result && onCall)
            result->value = onCall();
        return callAnswer;
    }
    int32 execute(int32 handle, Kestrovan::VariantValue* result) override {
        int32 answer = TestScriptRuntime::execute(handle, result);
        if (body)
            body();
        return answer;
    }

    // The defined global of that name, or null.
    Kestrovan::IScriptObject* global(const std::string& name) const {
        for (const auto& entry : objects)
            if (entry.first == name)
                return entry.second;
        return nullptr;
    }
    // The defined class record of that name, or null.
    const Kestrovan::ScriptClassInfo* classNamed(const std::string& name) const {
        for (const auto* info : classes)
            if (name == info->name)
                return info;
        return nullptr;
    }

    struct Function {
        std::string name;
        Kestrovan::ScriptNativeFunction function;
        int32 argumentCount;
        int32 flags;
    };

    std::vector<std::string> order;
    std::vector<const Kestrovan::ScriptClassInfo*> classes;
    std::vector<std::pair<std::string, Kestrovan::IScriptObject*>> objects;
    std::vector<Function> functions;
    std::vector<std::string> errors;
    std::vector<int32> errorCodes;
    std::vector<int32> calls;
    std::vector<int32> callArgumentCounts;
    int32 callAnswer = Kestrovan::kResultOk;
    // What a called function answers (empty when unset).
    std::function<Kestrovan::VariantValue()> onCall;
    // Run on every execute, as the script's body.
    std::function<void()> body;
};

// Arguments for a call, made from values; keeps them alive with the block.
struct ScriptCall {
    explicit ScriptCall(std::vector<Kestrovan::VariantValue> values,
                        Kestrovan::IScriptRuntime* engine = nullptr)
        : values(std::move(values)) {
        args.count = static_cast<int32>(this->values.size());
        args.values = this->values.empty() ? nullptr : this->values.data();
        args.engine = engine;
    }
    ~ScriptCall() {
        for (auto& value : values)
            value.empty();
    }
    ScriptCall(const ScriptCall&) = delete;
    ScriptCall& operator=(const ScriptCall&) = delete;

    std::vector<Kestrovan::VariantValue> values;
    Kestrovan::ScriptArgs args{};
};

inline Kestrovan::VariantValue scriptInt(int64 value) {
    Kestrovan::VariantValue v;
    v.setInt(value);
    return v;
}
inline Kestrovan::VariantValue scriptDouble(double value) {
    Kestrovan::VariantValue v;
    v.setFloat(value);
    return v;
}
inline Kestrovan::VariantValue scriptString(const char* text) {
    Kestrovan::VariantValue v;
    v.setString8(text);
    return v;
}
inline Kestrovan::VariantValue scriptObject(Kestrovan::IScriptObject* object) {
    Kestrovan::VariantValue v;
    v.setObject(object);
    return v;
}
inline Kestrovan::VariantValue scriptFunction(int32 handle) {
    Kestrovan::VariantValue v;
    v.type = Kestrovan::kScriptFunction;
    v.intValue = handle;
    return v;
}

}  // namespace KestrovanTest
