/*
 * Script-callable objects that let description scripts reach colours and metrics, bitmaps,
 * commands, timers, alerts and the console. Each class publishes a static table pairing property
 * and method names with ids, and its getProperty, setProperty and invokeMethod switch on those
 * same ids, so table and switch must change together. Arguments arrive as an untyped pointer and
 * pass through the small helpers first, which turn missing or unusable ones into null or zero
 * before a method decides whether to refuse. Objects look up the scheme, wizard, application and
 * command manager at each call and keep no pointer to them. The timer and the console instead keep
 * the uncounted script context they were created with, which has to outlive them.
 */
#include "gui/descriptions/usserviceobjects.h"

#include <cstring>

#include "components/fmessage.h"
#include "containers/iptr.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/uapplication.h"
#include "gui/core/utimerface.h"
#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ucolor.h"
#include "gui/views/uscheme.h"
#include "storage/fconsole.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// C++ has no zero-length arrays, so a class without properties still lists this one placeholder
// row, and countOf gives 1 for it, not 0.
constexpr ScriptPropertyInfo kNoProperties[] = {{kScriptPlaceholderId, {}, "", 0}};

// These rows carry no names and do not list every id: getProperty also answers the ids between and
// above them, up to the last colour.
constexpr ScriptPropertyInfo kSchemeProperties[] = {{0, {}, nullptr, 0}, {18, {}, nullptr, 0}};
constexpr ScriptMethodInfo kSchemeMethods[] = {{0, {}, "getColor", 1, 0}};
constexpr ScriptMethodInfo kSkinMethods[] = {{0, {}, "getBitmap", 1, 0},
                                             {1, {}, "addBitmap", 2, 0}};
constexpr ScriptPropertyInfo kApplicationProperties[] = {{0, {}, "name", 0},
                                                         {1, {}, "version", 0}};
constexpr ScriptMethodInfo kApplicationMethods[] = {{0, {}, "command", 3, 0}};
constexpr ScriptPropertyInfo kTimerProperties[] = {{0, {}, "period", 0}, {1, {}, "onTimer", 0}};
constexpr ScriptMethodInfo kTimerMethods[] = {{0, {}, "start", 0, 0}, {1, {}, "kill", 0, 0}};
constexpr ScriptMethodInfo kAlertMethods[] = {{0, {}, "warn", 1, 0}};
constexpr ScriptMethodInfo kConsoleMethods[] = {{0, {}, "print", 1, 0}};

// Takes the length from the array type at compile time, so adding a row to a table updates its
// class record without a second edit.
template <class T, int32 N>
constexpr int32 countOf(const T (&)[N]) {
    return N;
}

// Null when there is no argument block or it has no values, so that argumentCount reports 0 and
// callers need a single check before using at().
const ScriptArgs* argumentsOf(void* arguments) {
    auto* args = static_cast<const ScriptArgs*>(arguments);
    return args && args->values ? args : nullptr;
}

int32 argumentCount(const ScriptArgs* arguments) {
    return arguments ? arguments->count : 0;
}

// The first argument as a non-empty 8-bit text, or null.
const char* nameArgument(const ScriptArgs* arguments, int32 index) {
    // The index picks the argument, and the count is tested before at() reads it. An empty text
    // counts as missing, so callers have one null case to refuse.
    const char* text = argumentCount(arguments) > index ? scriptText8(arguments->at(index)) : nullptr;
    return text && *text ? text : nullptr;
}

// Callers may pass a null result when the script ignores the answer. The old content is emptied
// before the integer is set.
void setIntResult(VariantValue* result, int64 value) {
    if (result) {
        result->empty();
        result->setInt(value);
    }
}

// Works on the raw block and not through argumentsOf, because a constructor called without
// arguments can have null values and still name its engine.
FScriptContext* contextOfEngine(const ScriptArgs* arguments) {
    auto* args = static_cast<const ScriptArgs*>(arguments);
    return args && args->engine ? args->engine->getContext() : nullptr;
}

}  // namespace

// --- Scheme -------------------------------------------------------------------------

const ScriptClassInfo USScheme::classInfo = {"Scheme", &USScheme::create,
                                             countOf(kSchemeProperties), kSchemeProperties,
                                             countOf(kSchemeMethods), kSchemeMethods};

IScriptObject* USScheme::create(ScriptArgs*) {
    return (new USScheme)->scriptInterface();
}

int64 USScheme::colorInteger(uint16 red, uint16 green, uint16 blue) {
    return static_cast<int64>((uint32(red) >> 8) | uint32(green) | (uint32(blue) << 8));
}

int32 USScheme::getProperty(uint32 id, VariantValue* value) {
    UScheme* scheme = UScheme::mainScheme;
    if (!scheme || id >= uint32(UScheme::kMetricCount + UScheme::kColorCount))
        return kResultFalse;
    // Metrics and colours share one id range with the metrics first. With 18 metrics, id 17 is the
    // last metric and id 20 is colour 20 - 18 = 2.
    if (id < uint32(UScheme::kMetricCount)) {
        setIntResult(value, scheme->getMetric(int32(id)));
    } else {
        const UColor& color = scheme->getColor(int32(id) - UScheme::kMetricCount);
        setIntResult(value, colorInteger(color.red, color.green, color.blue));
    }
    return kResultOk;
}

int32 USScheme::invokeMethod(int32 method, void* arguments, VariantValue* result) {
    const char* name = nameArgument(argumentsOf(arguments), 0);
    UScheme* scheme = UScheme::mainScheme;
    if (method != 0 || !name || !scheme)
        return kResultFalse;
    UColor color;
    scheme->findSkinColor(name, color);
    setIntResult(result, colorInteger(color.red, color.green, color.blue));
    return kResultOk;
}

// --- Skin ---------------------------------------------------------------------------

const ScriptClassInfo USSkin::classInfo = {"Skin", &USSkin::create, countOf(kNoProperties),
                                           kNoProperties, countOf(kSkinMethods), kSkinMethods};

IScriptObject* USSkin::create(ScriptArgs*) {
    return (new USSkin)->scriptInterface();
}

// Drops the cached objects' creation references, which the cache alone accounts for.
USSkin::~USSkin() {
    skinChanged();
}

void USSkin::skinChanged() {
    // The entries move to a local before any reference is dropped, so code that runs during a drop
    // finds the cache already empty. The clear() is needed because a moved-from vector is only
    // guaranteed to be valid, not empty.
    auto cache = std::move(bitmapCache);
    bitmapCache.clear();
    for (auto& entry : cache)
        entry.second->dropReference();
}

int32 USSkin::invokeMethod(int32 method, void* arguments, VariantValue* result) {
    const ScriptArgs* args = argumentsOf(arguments);
    UIWizard* wizard = UIWizard::currentWizard();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    const char* name = nameArgument(args, 0);
    if (!name || !description || method < 0 || method > 1)
        return kResultFalse;
    // getBitmap searches the cache first, so repeated calls with one name give the script the same
    // object until skinChanged empties the cache. A name without a resource is refused and not
    // cached, so a later call looks it up again.
    if (method == 0) {
        for (auto& entry : bitmapCache)
            if (entry.first == name) {
                setScriptObjectResult(result, entry.second, false);
                return kResultOk;
            }
        UBitmap* bitmap = description->getBitmapResource(name);
        if (!bitmap)
            return kResultFalse;
        auto* object = new USBitmap(bitmap);
        bitmapCache.emplace_back(name, object);
        // Passed as not owned, since the creation reference now belongs to the cache entry.
        // Flagging it owned would let the same reference be dropped twice.
        setScriptObjectResult(result, object, false);
        return kResultOk;
    }
    if (argumentCount(args) < 2)
        return kResultFalse;
    // The class name check must come before the static_cast, which does no checking of its own.
    IScriptObject* object = scriptObjectOfClass(args->at(1), "Bitmap");
    UBitmap* bitmap = object ? static_cast<USBitmap*>(object)->getBitmap() : nullptr;
    if (!bitmap)
        return kResultFalse;
    // The new node goes into the description's resources and leaves bitmapCache alone, so a name
    // already cached keeps giving its earlier object until the skin changes.
    auto* node = new FBitmapNode(name, String());
    node->setBitmapObject(bitmap);
    description->getResourcesNode()->appendChild(node);
    return kResultOk;
}

// --- Application ----------------------------------------------------------------------

const ScriptClassInfo USApplication::classInfo = {
    "Application",           &USApplication::create, countOf(kApplicationProperties),
    kApplicationProperties, countOf(kApplicationMethods), kApplicationMethods};

IScriptObject* USApplication::create(ScriptArgs*) {
    return (new USApplication)->scriptInterface();
}

std::vector<std::pair<std::string, std::string>>& USApplication::allowed() {
    // A function-local static is built on the first call, so commands can be allowed even during
    // static initialisation of other source files.
    static std::vector<std::pair<std::string, std::string>> commands;
    return commands;
}

void USApplication::allowCommand(const char* category, const char* name) {
    // A pair with a null part is ignored. Duplicates are stored again, which does not alter what
    // isAllowed answers.
    if (category && name)
        allowed().emplace_back(category, name);
}

void USApplication::clearAllowedCommands() {
    allowed().clear();
}

bool USApplication::isAllowed(const char* category, const char* name) {
    // Category and name must both match exactly, including case. Both must be non-null, which
    // invokeMethod ensures before calling.
    for (const auto& entry : allowed())
        if (entry.first == category && entry.second == name)
            return true;
    return false;
}

int32 USApplication::getProperty(uint32 id, VariantValue* value) {
    UApplication* application = getApplication();
    if (!application)
        return kResultFalse;
    // An id above 1 leaves the value untouched but still answers kResultOk; only a missing
    // application is refused.
    if (value && id <= 1) {
        const String& text =
            id == 0 ? application->getApplicationName() : application->getApplicationVersion();
        value->empty();
        if (text.isWideText())
            value->setString16(text.chars16());
        else
            value->setString8(text.chars8());
    }
    return kResultOk;
}

int32 USApplication::invokeMethod(int32 method, void* arguments, VariantValue* result) {
    const ScriptArgs* args = argumentsOf(arguments);
    if (!getApplication() || method != 0 || argumentCount(args) < 2)
        return kResultFalse;
    const char* category = nameArgument(args, 0);
    const char* name = nameArgument(args, 1);
    if (!category || !name)
        return kResultFalse;
    // Performing is the default, and only an integer 0 as third argument asks for a mere test. A
    // third argument of another kind is ignored.
    bool execute = true;
    if (argumentCount(args) >= 3 && args->at(2)->kind() == VariantValue::kInteger)
        execute = args->at(2)->intValue != 0;
    // A script performs only the commands allowed to it; others it may test.
    if (!isAllowed(category, name))
        execute = false;
    GCommandManager* commands = GCommandManager::instance();
    int32 answer = IActionManager::kNotDone;
    if (commands)
        answer = execute ? commands->executeCommand(category, name)
                         : commands->canExecuteCommand(category, name);
    // Refusal by the command manager, or having no manager, reaches the script as 0 with
    // kResultOk, so the script can branch on it.
    setIntResult(result, answer == IActionManager::kDone ? 1 : 0);
    return kResultOk;
}

// --- Timer --------------------------------------------------------------------------

const ScriptClassInfo USTimer::classInfo = {"Timer", &USTimer::create, countOf(kTimerProperties),
                                            kTimerProperties, countOf(kTimerMethods),
                                            kTimerMethods};

IScriptObject* USTimer::create(ScriptArgs* arguments) {
    const ScriptArgs* args = argumentsOf(arguments);
    // The timer is created idle; the script has to call start. A missing, unreadable or zero
    // period leaves kDefaultPeriod, and an argument that is not a function leaves onTimer at 0,
    // meaning unassigned.
    auto* timer = new USTimer(contextOfEngine(arguments));
    uint32 period = 0;
    if (argumentCount(args) >= 1 && scriptUInt32(args->at(0), period) && period != 0)
        timer->period = period;
    if (argumentCount(args) >= 2 && args->at(1)->kind() == kScriptFunction)
        timer->onTimer = static_cast<int32>(args->at(1)->intValue & 0xFFFFFFFF);
    return timer->scriptInterface();
}

USTimer::~USTimer() {
    killTimer();
}

void USTimer::killTimer() {
    // The member is cleared before the timer ends, so isRunning is already false if ending it
    // leads back here.
    CmObject* running = timer;
    timer = nullptr;
    UTimerFace::end(running);
}

int32 USTimer::setProperty(uint32 id, const VariantValue* value) {
    if (id == 0) {
        uint32 newPeriod = 0;
        // Only stores the number: a running timer keeps the period it was started with until it is
        // killed and started again. Zero or an unreadable value keeps the old period.
        if (scriptUInt32(value, newPeriod) && newPeriod != 0)
            period = newPeriod;
    } else if (id == 1) {
        onTimer = value && value->kind() == kScriptFunction
                      ? static_cast<int32>(value->intValue & 0xFFFFFFFF)
                      : 0;
    }
    return kResultOk;
}

int32 USTimer::getProperty(uint32 id, VariantValue* value) {
    if (!value)
        return kResultOk;
    if (id == 0) {
        setIntResult(value, int64(period));
    } else if (id == 1) {
        value->empty();
        value->type = kScriptFunction;
        // Going through uint32 prevents sign extension: a function id 0x80000001 is held as a
        // negative int32 but reads back as 2147483649.
        value->intValue = int64(uint32(onTimer));
    }
    return kResultOk;
}

int32 USTimer::invokeMethod(int32 method, void*, VariantValue* result) {
    if (method == 0) {
        setIntResult(result, 1);
        // Starting a running timer succeeds without creating a second one, whose predecessor's
        // pointer would otherwise be lost.
        if (timer)
            return kResultOk;
        if (onTimer) {
            // The period is unsigned but is passed as int32, so it is capped first: 4000000000
            // becomes 2147483647 instead of turning negative.
            timer = UTimerFace::start(this, 0, int32(period > 0x7FFFFFFF ? 0x7FFFFFFF : period));
        } else {
            if (context && context->getRuntime())
                context->getRuntime()->reportError("Timer::onTimer not assigned!", 0);
            // Overwrites the 1 set above, so the script sees that start failed.
            setIntResult(result, 0);
        }
    } else if (method == 1) {
        killTimer();
        setIntResult(result, 1);
    } else {
        setIntResult(result, 1);
    }
    return kResultOk;
}

int32 USTimer::handleMessage(FMessage& message) {
    if (!message.isMessage("Timer"))
        return 0;
    // Without a runtime or a function the message still counts as handled, and the timer is left
    // running.
    IScriptRuntime* runtime = context ? context->getRuntime() : nullptr;
    if (!runtime || !onTimer)
        return 1;
    // The function may kill or restart the timer, or drop this object.
    addReference();
    Held<USTimer> self(this);
    ScriptArgs none{0, nullptr, runtime};
    ScriptValue answer;
    // The allocator is set before the call, so that the script's answer has memory to come from;
    // the empty() at the end gives it back.
    answer.allocator = hostMemoryAllocator();
    // A failed call, a non-integer answer or 0 ends the timer, so a function that returns nothing
    // fires once. killTimer ends whichever timer is current, including one the function itself has
    // just restarted.
    bool keep = runtime->callFunction(0, onTimer, &none, &answer) == kResultOk &&
                answer.value.kind() == VariantValue::kInteger && answer.value.intValue != 0;
    if (!keep)
        killTimer();
    answer.empty();
    return 1;
}

// --- Alert --------------------------------------------------------------------------

const ScriptClassInfo USAlert::classInfo = {"Alert", &USAlert::create, countOf(kNoProperties),
                                            kNoProperties, countOf(kAlertMethods), kAlertMethods};

IScriptObject* USAlert::create(ScriptArgs*) {
    return (new USAlert)->scriptInterface();
}

int32 USAlert::invokeMethod(int32 method, void* arguments, VariantValue*) {
    const ScriptArgs* args = argumentsOf(arguments);
    // An empty text shows no box, and the script gets kResultOk in every case.
    if (method == 0 && argumentCount(args) >= 1) {
        String text = scriptText(args->at(0));
        if (!text.isEmpty())
            showAlert(text.chars16(), 0);
    }
    return kResultOk;
}

// --- Console ------------------------------------------------------------------------

const ScriptClassInfo USConsole::classInfo = {"Console", &USConsole::create,
                                              countOf(kNoProperties), kNoProperties,
                                              countOf(kConsoleMethods), kConsoleMethods};

IScriptObject* USConsole::create(ScriptArgs* arguments) {
    return (new USConsole(contextOfEngine(arguments)))->scriptInterface();
}

int32 USConsole::invokeMethod(int32 method, void* arguments, VariantValue*) {
    const ScriptArgs* args = argumentsOf(arguments);
    // Without a context or its console the text is dropped silently, and the call still succeeds.
    if (method == 0 && argumentCount(args) >= 1 && context && context->getConsole()) {
        String text = scriptText(args->at(0));
        // The conversion to 8-bit text happens in place and must come before chars8() is read;
        // emptiness is tested on the converted text.
        text.narrow(65001);
        if (!text.isEmpty())
            context->getConsole()->write(text.chars8());
    }
    return kResultOk;
}

}  // namespace Kestrovan
