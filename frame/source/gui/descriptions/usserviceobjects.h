// The script objects that give description scripts the application's look
// and services: "scheme" reads the application scheme, "skin" hands out and
// adds bitmap resources of the current description, "theApp" names the
// application and tests or performs commands, "alert" shows a message box,
// "console" writes to the script console, and the class "Timer" calls a
// script function periodically.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gui/core/iskindependent.h"
#include "gui/descriptions/usdrawobjects.h"

namespace Kestrovan {

class USScheme : public USObject {
    FCLASS(USScheme, USObject)

public:
    static const ScriptClassInfo classInfo;
    static IScriptObject* create(ScriptArgs* arguments);

    const ScriptClassInfo* getClassInfo() override { return &classInfo; }
    // Ids 0-17 the metrics, 18-56 the colours (colour integers).
    int32 getProperty(uint32 id, VariantValue* value) override;
    int32 invokeMethod(int32 method, void* arguments, VariantValue* result) override;

    // (red >> 8) | green | (blue << 8) of the 16-bit channels.
    static int64 colorInteger(uint16 red, uint16 green, uint16 blue);
};

class USSkin : public USObject, public ISkinDependent {
    FCLASS(USSkin, USObject)

public:
    static const ScriptClassInfo classInfo;
    static IScriptObject* create(ScriptArgs* arguments);

    USSkin() = default;
    ~USSkin() override;

    const ScriptClassInfo* getClassInfo() override { return &classInfo; }
    int32 invokeMethod(int32 method, void* arguments, VariantValue* result) override;
    // Empties the bitmap cache.
    void skinChanged() override;

private:
    // Name to "Bitmap" object; the cache holds each object's creation reference.
    std::vector<std::pair<std::string, USBitmap*>> bitmapCache;
};

class USApplication : public USObject {
    FCLASS(USApplication, USObject)

public:
    static const ScriptClassInfo classInfo;
    static IScriptObject* create(ScriptArgs* arguments);

    const ScriptClassInfo* getClassInfo() override { return &classInfo; }
    int32 getProperty(uint32 id, VariantValue* value) override;
    int32 invokeMethod(int32 method, void* arguments, VariantValue* result) override;

    // The commands that "command" may perform; every other command is only
    // tested. Empty in the program.
    static void allowCommand(const char* category, const char* name);
    static void clearAllowedCommands();
    static bool isAllowed(const char* category, const char* name);

private:
    static std::vector<std::pair<std::string, std::string>>& allowed();
};

class USTimer : public USObject {
    FCLASS(USTimer, USObject)

public:
    static const ScriptClassInfo classInfo;
    // From the script's arguments period and onTimer.
    static IScriptObject* create(ScriptArgs* arguments);
    static constexpr uint32 kDefaultPeriod = 100;

    explicit USTimer(FScriptContext* context) : context(context) {}
    ~USTimer() override;

    const ScriptClassInfo* getClassInfo() override { return &classInfo; }
    int32 setProperty(uint32 id, const VariantValue* value) override;
    int32 getProperty(uint32 id, VariantValue* value) override;
    int32 invokeMethod(int32 method, void* arguments, VariantValue* result) override;
    // "Timer": calls onTimer; the timer goes unless it answers a nonzero integer.
    int32 handleMessage(FMessage& message) override;

    uint32 getPeriod() const { return period; }
    int32 getFunction() const { return onTimer; }
    bool isRunning() const { return timer != nullptr; }

private:
    void killTimer();

    FScriptContext* context;  // not counted
    uint32 period = kDefaultPeriod;
    int32 onTimer = 0;
    CmObject* timer = nullptr;
};

class USAlert : public USObject {
    FCLASS(USAlert, USObject)

public:
    static const ScriptClassInfo classInfo;
    static IScriptObject* create(ScriptArgs* arguments);

    const ScriptClassInfo* getClassInfo() override { return &classInfo; }
    int32 invokeMethod(int32 method, void* arguments, VariantValue* result) override;
};

class USConsole : public USObject {
    FCLASS(USConsole, USObject)

public:
    static const ScriptClassInfo classInfo;
    // Bound to the context of the calling engine.
    static IScriptObject* create(ScriptArgs* arguments);

    explicit USConsole(FScriptContext* context) : context(context) {}

    const ScriptClassInfo* getClassInfo() override { return &classInfo; }
    int32 invokeMethod(int32 method, void* arguments, VariantValue* result) override;

private:
    FScriptContext* context;  // not counted
};

}  // namespace Kestrovan
