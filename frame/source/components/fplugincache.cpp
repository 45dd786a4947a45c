// The plug-in classes of the component registry: registering a module's
// classes by loading its factory (and recording them in the module's group
// of the plug-in cache), from that group without loading, or from a factory
// that is already loaded.
#include <cstdio>
#include <cstring>

#include "components/fapplicationhooks.h"
#include "components/fcomponentregistry.h"
#include "components/fmodulebase.h"
#include "components/fmodulecache.h"
#include "components/ftextconvert.h"
#include "containers/itranslator.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

// Modules whose load registered no class; not loaded again in this run.
std::vector<std::string>& failedModules() {
    // The list is made on first use and never deleted, so it can be used during static
    // construction and at exit. Paths are only added by loadModule and looked up by hasFailed.
    static auto* paths = new std::vector<std::string>;
    return *paths;
}

// More classes than a module could sensibly export: the factory answers
// garbage.
const int32 kMaxClasses = 10000;

std::vector<IPluginInitHook*>& initHooks() {
    static auto* hooks = new std::vector<IPluginInitHook*>;
    return *hooks;
}

bool hasFailed(const FModule& module) {
    for (const std::string& path : failedModules())
        if (path == module.posixPath())
            return true;
    return false;
}

const char* const kClassFields[] = {"CID",     "Cardinality",   "Category",
                                    "Name",    "ClassFlags",    "SubCategories",
                                    "Vendor",  "Version",       "SdkVersion"};

// The number has at least two digits: index 3 with "CID" gives "Class 03 - CID", index 120 gives
// "Class 120 - CID". Writing, reading and cacheKeys all build their keys here, so a change of the
// format makes groups stored earlier unreadable.
std::string classKey(int32 index, const char* field) {
    char key[64];
    std::snprintf(key, sizeof(key), "Class %02i - %s", index, field);
    return key;
}

// Copies a text into a field, cut to leave room for the terminator.
template <size_t N>
void setField(char (&field)[N], const std::string& text) {
    // Zeroing the whole field first supplies the terminator and leaves no old bytes behind it.
    // With N = 8 a text of 12 characters keeps its first 7.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The same cut for 16-bit text. N counts units while memset and memcpy count bytes, hence
// sizeof(field) and the factor sizeof(char16).
template <size_t N>
void setField(char16 (&field)[N], const std::u16string& text) {
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, text.data(), std::min(text.size(), N - 1) * sizeof(char16));
}

// Byte by byte into 16-bit units, at most N characters with a terminator.
template <size_t N, size_t M>
void widenField(char16 (&wide)[N], const char (&narrow)[M]) {
    std::memset(wide, 0, sizeof(wide));
    // The loop stops at M even when the narrow field has no terminator. The cast to unsigned char
    // keeps byte 0xE9 as 0x00E9; a signed char would be sign-extended to 0xFFE9.
    for (size_t i = 0; i < M && i < N - 1 && narrow[i]; i++)
        wide[i] = static_cast<unsigned char>(narrow[i]);
}

template <size_t N>
void copyField(char (&to)[N], const char (&from)[N]) {
    setField(to, fieldText(from));
}

void writeClassKeys(FDefaults* group, int32 index, const ModuleClassRecordWide& record) {
    // Sixteen ID bytes make 32 hex digits, and the last element holds the terminator.
    // readClassKeys turns the same text back into the bytes.
    char id[33];
    FUID(record.classID).toHexText(id);
    id[32] = 0;
    FModuleCache::writeText8(group, classKey(index, "CID"), id);
    FModuleCache::writeInt(group, classKey(index, "Cardinality"), record.cardinality);
    FModuleCache::writeText8(group, classKey(index, "Category"), fieldText(record.category));
    FModuleCache::writeText16(group, classKey(index, "Name"), fieldText(record.name));
    FModuleCache::writeInt(group, classKey(index, "ClassFlags"), record.classFlags);
    FModuleCache::writeText8(group, classKey(index, "SubCategories"),
                             fieldText(record.subCategories));
    FModuleCache::writeText16(group, classKey(index, "Vendor"), fieldText(record.vendor));
    FModuleCache::writeText16(group, classKey(index, "Version"), fieldText(record.version));
    FModuleCache::writeText16(group, classKey(index, "SdkVersion"), fieldText(record.sdkVersion));
}

// A class of the group; false when a required key is missing or bad.
bool readClassKeys(FDefaults* group, int32 index, ModuleClassRecordWide& record) {
    // Optional keys that are missing leave their text fields empty because the record starts
    // zeroed. The ID, cardinality, category and name are required, and without one of them the
    // caller must not use the record.
    std::memset(&record, 0, sizeof(record));
    std::string text;
    FUID classID;
    if (!FModuleCache::readText8(group, classKey(index, "CID"), text) ||
        !classID.fromHexText(text.c_str()))
        return false;
    std::memcpy(record.classID, classID.bytes(), 16);
    std::u16string name;
    if (!FModuleCache::readInt(group, classKey(index, "Cardinality"), record.cardinality) ||
        !FModuleCache::readText8(group, classKey(index, "Category"), text) ||
        !FModuleCache::readText16(group, classKey(index, "Name"), name))
        return false;
    setField(record.category, text);
    setField(record.name, name);
    FModuleCache::readInt(group, classKey(index, "ClassFlags"), record.classFlags);
    if (FModuleCache::readText8(group, classKey(index, "SubCategories"), text))
        setField(record.subCategories, text);
    std::u16string wide;
    if (FModuleCache::readText16(group, classKey(index, "Vendor"), wide))
        setField(record.vendor, wide);
    if (FModuleCache::readText16(group, classKey(index, "Version"), wide))
        setField(record.version, wide);
    if (FModuleCache::readText16(group, classKey(index, "SdkVersion"), wide))
        setField(record.sdkVersion, wide);
    return true;
}

// The wide record of a class; false (logged) when the factory refuses it or
// names no class ID.
bool usableRecord(IModuleFactory* factory, IModuleFactoryEx* ex, IModuleFactoryWide* wide,
                  int32 index, ModuleClassRecordWide& record, const FModule& module) {
    // The ID is tested as well as the factory's answer, since components are looked up and told
    // apart by it.
    if (FComponentRegistry::getWideRecord(factory, ex, wide, index, record) &&
        FUID(record.classID).isNonZero())
        return true;
    FModuleBase::logProblem("Class " + std::to_string(index) + " skipped (no usable record): " +
                            module.posixPath());
    return false;
}

// The start-up status of a loaded class: its category as the translator
// gives it, " -> " and its name. Nothing is made while no one hears of the
// start-up (the hook shows it only while the application object exists).
void showClassStatus(const ModuleClassRecordWide& record) {
    if (!FApplicationHooks::showStartupStatus)
        return;
    std::u16string category = fromUtf8(fieldText(record.category));
    // Without a translator, or when it returns null for the category, the untranslated text is
    // shown.
    if (ITranslator2* translator = TranslatorGlobals::translator)
        if (const char16* translated = translator->translate(category.c_str()))
            category = translated;
    FApplicationHooks::tellStartupStatus((category + u" -> " + fieldText(record.name)).c_str());
}

}  // namespace

// The pointer is stored as it is, so the hook must stay alive as long as modules are loaded or
// restored. A hook added twice is called twice for each class.
void FComponentRegistry::addPluginInitHook(IPluginInitHook* hook) {
    if (hook)
        initHooks().push_back(hook);
}

std::vector<IPluginInitHook*> FComponentRegistry::getPluginInitHooks() {
    return initHooks();
}

std::vector<std::string> FComponentRegistry::cacheKeys(FDefaults* group) const {
    std::vector<std::string> keys = FModuleManager::cacheKeys(group);
    // These are the module's own keys; nine more follow for each class. With "NumClasses" at 2
    // that makes 5 + 18 = 23 keys besides those of the base, and a count of -1 adds no class keys.
    for (const char* key : {"Vendor", "Url", "Email", "Flags", "NumClasses"}) keys.push_back(key);
    int32 classes = 0;
    FModuleCache::readInt(group, "NumClasses", classes);
    // A group names at most as many classes as a factory could answer.
    for (int32 i = 0; i < classes && i < 10000; i++)
        for (const char* field : kClassFields) keys.push_back(classKey(i, field));
    return keys;
}

// Takes the richest interface on offer: wide, then ex, then the plain factory. When a wide
// interface exists its answer is final, and a refusal does not fall back to the others. The record
// is filled even when the result is false, so callers must check the result first.
bool FComponentRegistry::getWideRecord(IModuleFactory* factory, IModuleFactoryEx* ex,
                                       IModuleFactoryWide* wide, int32 index,
                                       ModuleClassRecordWide& record) {
    std::memset(&record, 0, sizeof(record));
    if (wide) {
        int32 result = wide->getClassRecordWide(index, &record);
        terminateRecord(record);
        return result == kResultOk;
    }
    ModuleClassRecordEx buffer;
    std::memset(&buffer, 0, sizeof(buffer));
    // The plain factory fills only the basic part of the buffer. The class flags, subcategories,
    // vendor and versions then stay zero or empty from the memset.
    int32 result = ex ? ex->getClassRecordEx(index, &buffer)
                      : factory->getClassRecord(index, &buffer.basic);
    terminateRecord(buffer);
    std::memcpy(record.classID, buffer.basic.classID, 16);
    record.cardinality = buffer.basic.cardinality;
    record.classFlags = buffer.classFlags;
    copyField(record.category, buffer.basic.category);
    copyField(record.subCategories, buffer.subCategories);
    widenField(record.name, buffer.basic.name);
    widenField(record.vendor, buffer.vendor);
    widenField(record.version, buffer.version);
    widenField(record.sdkVersion, buffer.sdkVersion);
    return result == kResultOk;
}

// One class outside acceptedCategories turns down the whole module. A factory with no classes
// passes, so callers that need classes check the count themselves.
bool FComponentRegistry::hasOnlyAcceptedCategories(IModuleFactory* factory) {
    int32 classes = factory->countClasses();
    for (int32 i = 0; i < classes && i < kMaxClasses; i++) {
        ModuleClassRecordEx buffer;
        std::memset(&buffer, 0, sizeof(buffer));
        factory->getClassRecord(i, &buffer.basic);
        // The comparison below reads the category as a zero-terminated string, so the record goes
        // through terminateRecord first.
        terminateRecord(buffer);
        bool accepted = false;
        for (const std::string& category : acceptedCategories)
            accepted = accepted || category == buffer.basic.category;
        if (!accepted)
            return false;
    }
    return true;
}

bool FComponentRegistry::loadModule(FDefaults* group, FModuleBase* base) {
    // The class check is what makes the static_cast below valid.
    if (!base || !base->isOfClass(FModule::kClassName, true))
        return false;
    auto* module = static_cast<FModule*>(base);
    if (hasFailed(*module))
        return false;
    bool registered = false;
    // This use of the module is paired with a releaseUse on each way out below, also when no
    // factory came back.
    IModuleFactory* factory = module->getFactory(true);
    int32 classes = factory ? factory->countClasses() : 0;
    // Counts from 1 to 10000 go on; 0 or 10001 ends with a log entry and puts the module on the
    // failed list.
    if (!factory || classes < 1 || classes > kMaxClasses)
        FModuleBase::logProblem("Module skipped (no factory or no sensible class count): " +
                                module->posixPath());
    else {
        ModuleFactoryRecord record;
        std::memset(&record, 0, sizeof(record));
        factory->getFactoryRecord(&record);
        module->setFactoryRecord(record);
        // What goes into the group is read back from the module, so the cache and the module hold
        // the same texts and flags.
        const ModuleFactoryRecord& kept = module->getFactoryRecord();
        bool cached = !(kept.flags & ModuleFactoryRecord::kNotCached);
        FModuleCache::writeText8(group, "Vendor", kept.vendor);
        FModuleCache::writeText8(group, "Url", kept.url);
        FModuleCache::writeText8(group, "Email", kept.email);
        FModuleCache::writeInt(group, "Flags", kept.flags);
        // For a module that must not be cached the count is -1. restoreModule turns such a group
        // down by its flag and would also refuse a count below 1, so the module is loaded again in
        // the next run.
        FModuleCache::writeInt(group, "NumClasses", cached ? factory->countClasses() : -1);
        // A module that does not declare any category must have all its classes accepted. One
        // turned down here is not put on the failed list, so a later call examines it again.
        if (!(kept.flags & ModuleFactoryRecord::kAnyCategory) &&
            !hasOnlyAcceptedCategories(factory)) {
            module->releaseUse();
            return false;
        }
        auto* ex = queryInterface<IModuleFactoryEx>(factory);
        auto* wide = queryInterface<IModuleFactoryWide>(factory);
        for (int32 i = 0; i < factory->countClasses() && i < kMaxClasses; i++) {
            ModuleClassRecordWide classRecord;
            // An ID that is already registered keeps its first component. The loop runs on with
            // the factory's own index, so the keys and the hooks see the same number for a class.
            if (!usableRecord(factory, ex, wide, i, classRecord, *module) ||
                findComponentByID(FUID(classRecord.classID)))
                continue;
            if (cached)
                writeClassKeys(group, i, classRecord);
            auto* component = new FPluginComponent;
            component->fill(module, classRecord, nullptr);
            addComponent(component);
            showClassStatus(classRecord);
            // Hooks run after the component is registered and its keys are written, so they can
            // look it up and add to the group.
            for (IPluginInitHook* hook : initHooks()) hook->classLoaded(module, &classRecord, i, group);
            registered = true;
        }
        // The extra interfaces are given back before the module's use is released, because they
        // belong to its factory.
        if (ex)
            ex->dropReference();
        if (wide)
            wide->dropReference();
    }
    module->releaseUse();
    if (registered)
        return true;
    // Reached when nothing new was registered, which includes a module whose classes were all
    // known already. hasFailed then stops the next attempt before the factory is asked for.
    failedModules().push_back(module->posixPath());
    return false;
}

bool FComponentRegistry::restoreModule(FDefaults* group, FModuleBase* base) {
    if (!base || !base->isOfClass(FModule::kClassName, true))
        return false;
    auto* module = static_cast<FModule*>(base);
    ModuleFactoryRecord record;
    std::memset(&record, 0, sizeof(record));
    std::string text;
    if (FModuleCache::readText8(group, "Vendor", text))
        setField(record.vendor, text);
    if (FModuleCache::readText8(group, "Url", text))
        setField(record.url, text);
    if (FModuleCache::readText8(group, "Email", text))
        setField(record.email, text);
    FModuleCache::readInt(group, "Flags", record.flags);
    // The module gets the stored record before the checks below, so it keeps these values even
    // when the result is false.
    module->setFactoryRecord(record);
    if (record.flags & ModuleFactoryRecord::kNotCached)
        return false;
    // The stored categories are not relied on here: unless the flag accepts any category, the
    // factory itself is asked for and its classes are checked. Only modules with the flag are
    // restored without it.
    if (!(record.flags & ModuleFactoryRecord::kAnyCategory)) {
        IModuleFactory* factory = module->getFactory(true);
        if (!factory) {
            module->releaseUse();
            return false;
        }
        bool accepted = hasOnlyAcceptedCategories(factory);
        module->releaseUse();
        if (!accepted)
            return false;
    }
    String name;
    module->getName(name);
    FApplicationHooks::tellStartupStatus(name.chars16() ? name.chars16() : u"");
    int32 classes = 0;
    // A group cannot name more classes than it could have keys for.
    if (!FModuleCache::readInt(group, "NumClasses", classes) || classes < 1 || classes > 10000)
        return false;
    // Every record is read before the first component is made. If class 4 of 5 has a bad key, the
    // call returns false with none of the five registered, and no half-restored module is left.
    std::vector<ModuleClassRecordWide> records(static_cast<size_t>(classes));
    for (int32 i = 0; i < classes; i++)
        if (!readClassKeys(group, i, records[i]))
            return false;
    for (int32 i = 0; i < classes; i++) {
        // Classes that are registered already are passed over without a hook call. The result is
        // still true when that holds for all of them, unlike in loadModule.
        if (findComponentByID(FUID(records[i].classID)))
            continue;
        auto* component = new FPluginComponent;
        component->fill(module, records[i], nullptr);
        addComponent(component);
        for (IPluginInitHook* hook : initHooks()) hook->classRestored(module, &records[i], i, group);
    }
    return true;
}

// Registers the classes of a factory that one of the managed modules already holds. Nothing is
// written to the cache, and neither the start-up status nor the hooks are involved. The result is
// 2 when no module has this factory, a null one included, and 0 otherwise, even if each class was
// skipped.
int32 FComponentRegistry::registerFactory(IModuleFactory* factory, FUnknown* info) {
    FModule* module = nullptr;
    for (int32 i = 0; i < countModules() && !module; i++) {
        FModuleBase* candidate = getModule(i);
        // The argument false asks for the factory as it stands, while the loading paths pass true.
        // The search ends at the first match.
        if (candidate->isOfClass(FModule::kClassName, true) && factory &&
            static_cast<FModule*>(candidate)->getFactory(false) == factory)
            module = static_cast<FModule*>(candidate);
    }
    if (!module)
        return 2;
    auto* ex = queryInterface<IModuleFactoryEx>(factory);
    auto* wide = queryInterface<IModuleFactoryWide>(factory);
    auto* componentInfo = queryInterface<IComponentInfo>(info);
    for (int32 i = 0; i < factory->countClasses() && i < kMaxClasses; i++) {
        ModuleClassRecordWide record;
        if (!usableRecord(factory, ex, wide, i, record, *module) ||
            findComponentByID(FUID(record.classID)))
            continue;
        char16 buffer[1024] = {};
        // The path is optional: without the interface, or when it answers other than 0, fill gets
        // null as the other paths give it. The last unit is set to zero afterwards, so at most
        // 1023 units are read whatever was written.
        bool hasPath = componentInfo && componentInfo->getInfoPath(&record, buffer, 1024) == 0;
        buffer[1023] = 0;
        auto* component = new FPluginComponent;
        component->fill(module, record, hasPath ? buffer : nullptr);
        addComponent(component);
    }
    if (ex)
        ex->dropReference();
    if (wide)
        wide->dropReference();
    if (componentInfo)
        componentInfo->dropReference();
    return 0;
}

}  // namespace Kestrovan
