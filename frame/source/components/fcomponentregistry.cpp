/*
 * Keeps the component descriptions in one vector sorted by category and then name, so a category's
 * components form one unbroken run, reached as the run's start plus an index. Lookups call
 * scanOnce before they read the vector; counting, naming and creating go through those lookups,
 * and the description found makes the instance. Built-in registrations end in addComponent, which
 * keeps the sort order. Static initialisation sets the function pointers of lower libraries,
 * installs the process's registry and then registers the module file type, in that order.
 */
#include "components/fcomponentregistry.h"

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <cwctype>

#include "base/classfactory.h"
#include "components/fapplicationhooks.h"
#include "components/fmodulebase.h"
#include "components/fmodulecache.h"
#include "components/ftextconvert.h"
#include "components/umenumaker.h"
#include "components/ustringlistmaker.h"
#include "containers/cmdelegatingunknown.h"
#include "containers/ffiletype.h"
#include "storage/fcompressionengine.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

// The lower libraries make compression engines and the instances of the
// component holders through the registry installed at the time.
const bool registryMakersRegistered = [] {
    // These functions ask for instance() at each call and store no registry, so they can be set
    // before one exists and they follow a later setInstance. Without a registry they answer 0,
    // null or false.
    FCompressionEngine::countEngines = [] {
        FComponentRegistry* registry = FComponentRegistry::instance();
        return registry ? registry->countComponents(FCompressionEngine::kCategory) : 0;
    };
    FCompressionEngine::makeEngine = [](FUnknown* context, int32 index) -> FUnknown* {
        FComponentRegistry* registry = FComponentRegistry::instance();
        return registry ? registry->createInstance(context, FCompressionEngine::kCategory, index)
                        : nullptr;
    };
    FCompressionEngine::makeByID = [](FUnknown* context, const FUID& classID) -> FUnknown* {
        FComponentRegistry* registry = FComponentRegistry::instance();
        return registry ? registry->createInstanceByID(context, classID) : nullptr;
    };
    // False tells the caller that no registry took the instance. After true, releaseInstance has
    // used up the caller's reference.
    CmDelegatingUnknown::releaseToRegistry = [](FUnknown* instance) {
        FComponentRegistry* registry = FComponentRegistry::instance();
        if (!registry)
            return false;
        static_cast<IComponentFactory*>(registry)->releaseInstance(instance);
        return true;
    };
    // Flag 0 asks for the component's own instance instead of a holder. A plug-in component lists
    // such an instance until releaseToRegistry gives it back.
    CmDelegatingUnknown::makeFromRegistry = [](const FUID& classID) -> FUnknown* {
        FComponentRegistry* registry = FComponentRegistry::instance();
        return registry ? registry->createInstanceOfClass(classID, 0) : nullptr;
    };
    return true;
}();

// Compares UTF-16 units one by one, so texts of unequal length never match: "ß" (one unit) differs
// from "ss" (two). The folding by towlower follows the C locale of the process.
bool equalsWithoutCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

// A null category matches nothing. Components registered with a null category are stored under ""
// and are found by passing "".
bool sameCategory(const FComponentDescription* description, const char* category) {
    return category && description->getCategory() == category;
}

// The process's registry, installed during static initialisation.
struct ProcessRegistry {
    // The member is built before this body runs, so the pointer refers to a complete registry.
    ProcessRegistry() { FComponentRegistry::setInstance(&registry); }
    // This body runs before the member is destroyed, so instance() no longer leads to this
    // registry while its descriptions are dropped. A different registry installed in the meantime
    // stays in place.
    ~ProcessRegistry() {
        if (FComponentRegistry::instance() == &registry)
            FComponentRegistry::setInstance(nullptr);
    }
    FComponentRegistry registry;
};
// Objects at this level are built in their order in the source. registerModuleType reads this one
// during static initialisation, so it must stay defined above moduleTypeRegistered.
ProcessRegistry processRegistry;

// The module file type joins the known file types with the registry, during
// static initialisation (the storage library's list exists by then), so that
// the start-up procedures of other libraries count on a settled list.
bool registerModuleType() {
    // Static because registerType receives the address: the object has to outlive this function.
    static FFileType type(processRegistry.registry.getModuleFileType());
    FFileType::registerType(&type);
    return true;
}
const bool moduleTypeRegistered = registerModuleType();

// What the class factory hands out for IComponentFactory's ID: its
// IComponentFactory is the process registry's.
class ComponentFactoryClassObject : public FObject {
    FCLASS(ComponentFactoryClassObject, FObject)

public:
    int32 getInterface(const FUID& iid, void** obj) override {
        FComponentRegistry* registry = FComponentRegistry::instance();
        // The registry does not count references, so the pointer it answers stays good after this
        // class object has been released.
        if (registry && iid == IComponentFactory::iid)
            return registry->getInterface(iid, obj);
        return FObject::getInterface(iid, obj);
    }

    static FObject* create() {
        return FComponentRegistry::instance() ? new ComponentFactoryClassObject : nullptr;
    }
};

MetaClass componentFactoryClass(nullptr, &ComponentFactoryClassObject::create,
                                IComponentFactory::iid.bytes());

}  // namespace

FComponentRegistry::FComponentRegistry() : FModuleManager(u"Components") {}

FComponentRegistry::~FComponentRegistry() {
    removeAllComponents();
}

std::string FComponentRegistry::availabilityGroupName(const std::string& category) {
    return "Components\\Category " + category + "\\Available";
}

FModuleBase* FComponentRegistry::createModule(const FNPath& path) {
    return new FModule(&path);
}

int32 FComponentRegistry::getInterface(const FUID& iid, void** obj) {
    // The cast selects the IComponentFactory base, which can lie at another address than the
    // module manager part; a plain this stored in a void pointer would lead callers to the wrong
    // functions. No reference is added because the registry's owner alone decides how long it
    // lives.
    if (iid == FUnknown::iid || iid == IComponentFactory::iid) {
        *obj = static_cast<IComponentFactory*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// The index runs over the whole list, across categories, and no folder scan is started here,
// unlike in findComponent.
FComponentDescription* FComponentRegistry::getDescription(int32 index) const {
    return index >= 0 && index < countDescriptions() ? descriptions[index] : nullptr;
}

int32 FComponentRegistry::firstOfCategory(const char* category) const {
    for (size_t i = 0; i < descriptions.size(); i++)
        if (sameCategory(descriptions[i], category))
            return static_cast<int32>(i);
    return -1;
}

FComponentDescription* FComponentRegistry::findComponent(const char* category, int32 index) {
    scanOnce();
    int32 first = firstOfCategory(category);
    if (first < 0 || index < 0)
        return nullptr;
    // With the categories A, B, B, C the run of B starts at 1: index 1 gives position 2, a B,
    // while index 2 gives position 3, a C, and so null. The second category check is what stops an
    // index from running into the next category.
    int32 at = first + index;
    if (at >= countDescriptions() || !sameCategory(descriptions[at], category))
        return nullptr;
    return descriptions[at];
}

FComponentDescription* FComponentRegistry::findComponentByID(const FUID& classID) {
    scanOnce();
    // When two descriptions share a class ID, the first in list order is found and hides the
    // other.
    for (FComponentDescription* description : descriptions)
        if (description->getClassID() == classID)
            return description;
    return nullptr;
}

FComponentDescription* FComponentRegistry::findComponentByName(const char* category,
                                                               const char* name) {
    scanOnce();
    if (!name)
        return nullptr;
    std::u16string wanted = fromUtf8(name);
    int32 first = firstOfCategory(category);
    // A missing category gives -1 and the loop does not start. Leaving the category's run ends the
    // search, which is right only while the list stays sorted.
    for (int32 i = first; i >= 0 && i < countDescriptions(); i++) {
        if (!sameCategory(descriptions[i], category))
            break;
        if (equalsWithoutCase(descriptions[i]->getName(), wanted))
            return descriptions[i];
    }
    return nullptr;
}

int32 FComponentRegistry::countComponents(const char* category) {
    scanOnce();
    int32 count = 0;
    // Counts the run from its first member on. An index below the result is valid for
    // findComponent until a component is added or removed.
    for (int32 i = firstOfCategory(category); i >= 0 && i < countDescriptions(); i++) {
        if (!sameCategory(descriptions[i], category))
            break;
        count++;
    }
    return count;
}

int32 FComponentRegistry::getComponentCardinality(const char* category, int32 index) {
    FComponentDescription* description = findComponent(category, index);
    // An unknown component counts as cardinality 1, so callers cannot tell it from a real 1.
    return description ? description->getCardinality() : 1;
}

// The text belongs to the description: the pointer is good until the name is changed or the
// description is destroyed.
const char* FComponentRegistry::getComponentName(const char* category, int32 index) {
    FComponentDescription* description = findComponent(category, index);
    return description ? description->getName8() : nullptr;
}

const char* FComponentRegistry::getComponentNameByID(const FUID& classID) {
    FComponentDescription* description = findComponentByID(classID);
    return description ? description->getName8() : nullptr;
}

int32 FComponentRegistry::isComponentActive(const FUID& classID) {
    FComponentDescription* description = findComponentByID(classID);
    // 0 stands both for a component that is switched off and for an unknown class ID.
    return description ? description->active : 0;
}

FUnknown* FComponentRegistry::createInstance(FUnknown* context, const char* category,
                                             int32 index) {
    FComponentDescription* description = findComponent(category, index);
    return description ? description->createInstance(context) : nullptr;
}

FUnknown* FComponentRegistry::createInstanceByID(FUnknown* context, const FUID& classID) {
    FComponentDescription* description = findComponentByID(classID);
    return description ? description->createInstance(context) : nullptr;
}

FUnknown* FComponentRegistry::createInstanceByName(FUnknown* context, const char* category,
                                                   const char* name) {
    FComponentDescription* description = findComponentByName(category, name);
    return description ? description->createInstance(context) : nullptr;
}

// Goes through createObject, not createInstance, so no context reaches the component. A plug-in
// instance made with flag 0 must go back through releaseInstance, which also ends its use of the
// module.
FUnknown* FComponentRegistry::createInstanceOfClass(const FUID& classID, int32 flag) {
    FComponentDescription* description = findComponentByID(classID);
    return description ? description->createObject(flag != 0) : nullptr;
}

namespace {

// The object when it is of the class (with bases); otherwise it is released.
FUnknown* typed(FUnknown* object, const char* className) {
    if (!object)
        return nullptr;
    FObject* checked = nullptr;
    void* answer = nullptr;
    // The query adds a reference of its own, which is given back after the class test; the
    // reference handed in by the caller then passes on with the result. An object that does not
    // answer FObject's ID counts as the wrong class.
    if (object->getInterface(FObject::iid, &answer) == kResultOk && answer) {
        checked = static_cast<FObject*>(answer);
        bool ok = checked->isOfClass(className, true);
        checked->dropReference();
        if (ok)
            return object;
    }
    // Uses up the caller's reference, so the createTyped methods can return null without leaking
    // the new instance.
    object->dropReference();
    return nullptr;
}

}  // namespace

FUnknown* FComponentRegistry::createTypedInstance(const char* className, FUnknown* context,
                                                  const char* category, int32 index) {
    return typed(createInstance(context, category, index), className);
}

FUnknown* FComponentRegistry::createTypedInstanceByID(const char* className, FUnknown* context,
                                                      const FUID& classID) {
    return typed(createInstanceByID(context, classID), className);
}

FUnknown* FComponentRegistry::createTypedInstanceByName(const char* className, FUnknown* context,
                                                        const char* category, const char* name) {
    return typed(createInstanceByName(context, category, name), className);
}

FComponentDescription* FComponentRegistry::findComponentForObject(FObject* object,
                                                                  const char* category) {
    if (!object)
        return nullptr;
    int32 count = countComponents(category);
    // Component names are matched against class names in two passes, exact class first. For an
    // object of class B derived from A, with components "A" and "B", a single pass that accepted
    // bases would stop at "A"; the exact pass finds "B". In the second pass the first match in
    // list order wins, not the nearest base.
    for (bool bases : {false, true}) {
        for (int32 i = 0; i < count; i++) {
            FComponentDescription* description = findComponent(category, i);
            if (bases ? object->isOfClass(description->getName8(), true)
                      : object->isExactClass(description->getName8()))
                return description;
        }
    }
    return nullptr;
}

FUnknown* FComponentRegistry::createInstanceForObject(FObject* object, const char* category) {
    FComponentDescription* description = findComponentForObject(object, category);
    // The object itself becomes the context of the new instance.
    return description ? description->createInstance(object) : nullptr;
}

bool FComponentRegistry::addComponent(FComponentDescription* description) {
    if (!description)
        return false;
    // Stays 1 unless readInt puts another value here, so the component starts out active.
    int32 available = 1;
    FDefaults* group =
        FModuleCache::getGroup(availabilityGroupName(description->getCategory()), 0, false);
    FModuleCache::readInt(group, description->getName8(), available);
    description->active = available != 0;
    // The hooks are told before the insertion, when the active flag is set but lookups do not find
    // the description yet.
    FApplicationHooks::tellComponentAdded(description);
    // Takes the short way when the new one sorts at or after the end, as when components arrive in
    // order.
    if (descriptions.empty() || description->compare(descriptions.back()) >= 0) {
        descriptions.push_back(description);
        return true;
    }
    // Inserts before the first greater entry, so equal entries keep their order of registration.
    // Adding B to A, C, D gives A, B, C, D: the indexes of C and D move from 1 and 2 to 2 and 3,
    // so an index must not be kept across registrations.
    for (auto it = descriptions.begin(); it != descriptions.end(); ++it) {
        if (description->compare(*it) < 0) {
            descriptions.insert(it, description);
            break;
        }
    }
    return true;
}

bool FComponentRegistry::registerComponent(const char* category, const char* name,
                                           FComponentDescription::CreateFunction function,
                                           int32 cardinality, const FUID* classID) {
    // Category and name must be set before addComponent, which uses both for the sort position and
    // for the stored availability.
    auto* description = new FComponentDescription;
    description->category = category ? category : "";
    description->setName(name);
    description->createFunction = function;
    description->cardinality = cardinality;
    if (classID)
        description->classID = *classID;
    return addComponent(description);
}

bool FComponentRegistry::registerCompiledInComponent(
    int32 cardinality, const char* name, const char* category, const FUID& classID,
    FCompiledInComponentDescription::ObjectFunction function, void* argument) {
    auto* description = new FCompiledInComponentDescription;
    description->cardinality = cardinality;
    description->setName(name);
    description->category = category ? category : "";
    description->classID = classID;
    description->objectFunction = function;
    description->argument = argument;
    return addComponent(description);
}

// Removes one description per call, the first with the class ID; a duplicate stays and is found by
// the next lookup. Pointers to the description or its name may be invalid afterwards.
int32 FComponentRegistry::removeComponent(const FUID& classID) {
    FComponentDescription* description = findComponentByID(classID);
    if (!description)
        return 0;
    for (auto it = descriptions.begin(); it != descriptions.end(); ++it) {
        if (*it == description) {
            descriptions.erase(it);
            break;
        }
    }
    description->dropReference();
    return 1;
}

void FComponentRegistry::removeAllComponents() {
    for (FComponentDescription* description : descriptions) description->dropReference();
    descriptions.clear();
    removeAllViewComponents();
}

bool FComponentRegistry::setModuleResident(const FUID& classID, bool resident) {
    FComponentDescription* description = findComponentByID(classID);
    // The class test must come before the cast below, because built-in components share the list
    // and have no module.
    if (!description || !description->isOfClass(FPluginComponent::kClassName, true))
        return false;
    FModule* module = static_cast<FPluginComponent*>(description)->module;
    if (!module)
        return false;
    int32 flags = module->getFlags();
    // Changes this one bit and keeps the others. The flag belongs to the module, so it affects all
    // classes that come from it.
    module->setFlags(resident ? flags | FModuleBase::kKeepLoaded
                              : flags & ~FModuleBase::kKeepLoaded);
    return true;
}

// Writes the flags under the same group and name keys that addComponent reads. Components with the
// same name in one category share a key, and the last one written counts. For a null category the
// count is 0 and no value is written.
void FComponentRegistry::saveAvailability(const char* category) {
    FDefaults* group =
        FModuleCache::getGroup(availabilityGroupName(category ? category : ""), 0, true);
    int32 count = countComponents(category);
    for (int32 i = 0; i < count; i++) {
        FComponentDescription* description = findComponent(category, i);
        FModuleCache::writeInt(group, description->getName8(), description->active);
    }
}

UStringListValue* FComponentRegistry::createNameListValue(const char* category) {
    int32 count = countComponents(category);
    if (count == 0)
        return nullptr;
    std::vector<std::u16string> names;
    // Names go in by component index, so a position in the value can be used with findComponent
    // while the list is unchanged.
    for (int32 i = 0; i < count; i++) names.push_back(findComponent(category, i)->getName());
    return StringListMaker::make(names);
}

UMenu* FComponentRegistry::createComponentMenu(const char* category, CmObject* handler) {
    int32 count = countComponents(category);
    if (count == 0)
        return nullptr;
    std::vector<std::u16string> names;
    // One buffer per component holds 32 hexadecimal digits and the closing zero. The full size is
    // set at once, so the buffers do not move.
    std::vector<std::array<char, 33>> classIDs(static_cast<size_t>(count));
    for (int32 i = 0; i < count; i++) {
        FComponentDescription* description = findComponent(category, i);
        names.push_back(description->getName());
        description->getClassID().toHexText(classIDs[static_cast<size_t>(i)].data());
    }
    // The entries point into names and classIDs, so they are filled only after names has stopped
    // growing: another push_back could move the strings and leave the titles dangling. Both
    // vectors end with this call, and the pointers with them.
    std::vector<MenuMaker::Entry> entries(names.size());
    for (size_t i = 0; i < names.size(); i++) {
        entries[i].title = names[i].c_str();
        entries[i].tag = static_cast<int32>(i);
        entries[i].text = classIDs[i].data();
    }
    return MenuMaker::make(nullptr, entries, handler);
}

int32 FComponentRegistry::scanStandardFolders() {
    // The system's data folder, then the user's (XDG data home).
    std::vector<std::string> folders = {"/usr/local/share/Kestrovan/Components"};
    // A relative or empty XDG_DATA_HOME is passed over in favour of HOME, and a relative HOME adds
    // no folder. HOME=/home/u gives /home/u/.local/share/Kestrovan/Components.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        folders.push_back(std::string(data) + "/Kestrovan/Components");
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        folders.push_back(std::string(home) + "/.local/share/Kestrovan/Components");
    int32 count = 0;
    for (const std::string& folder : folders) {
        struct stat info;
        // A folder that does not exist is normal and adds nothing to the count; stat follows
        // symbolic links, so a link to a folder is accepted.
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        FNPath path(FPath::kFolder);
        if (path.setFromPosixPath(folder.c_str()))
            count += scanFolder(path, nullptr);
    }
    return count;
}

FUnknown* FComponentRegistry::createInstance(const char* category, const char* name) {
    FComponentDescription* description = nullptr;
    // "UID" is compared with case and takes precedence, so a category of that name cannot be
    // reached by component name here. Text that fromHexText rejects gives null.
    if (category && std::string(category) == "UID") {
        FUID classID;
        if (!name || !classID.fromHexText(name))
            return nullptr;
        description = findComponentByID(classID);
    } else {
        description = findComponentByName(category, name);
    }
    // Makes the plain instance without a holder, the kind that releaseInstance looks up in the
    // plug-in lists.
    return description ? description->createObject(false) : nullptr;
}

void FComponentRegistry::releaseInstance(FUnknown* object) {
    if (!object)
        return;
    void* identity = nullptr;
    // An object may answer different addresses for different interfaces, so the lists are searched
    // by its FUnknown pointer.
    if (object->getInterface(FUnknown::iid, &identity) != kResultOk || !identity) {
        object->dropReference();
        return;
    }
    // The pointer now serves just as a search key; the caller's own reference keeps the object
    // alive until it is dropped below.
    static_cast<FUnknown*>(identity)->dropReference();
    for (FComponentDescription* description : descriptions) {
        if (!description->isOfClass(FPluginComponent::kClassName, true))
            continue;
        auto* plugin = static_cast<FPluginComponent*>(description);
        if (plugin->countInstances() && plugin->removeInstance(static_cast<FUnknown*>(identity))) {
            // The order matters: the object's code lives in the module, so its last reference has
            // to go before the module's use is given up. Taking the instance off the list first
            // ensures that one instance ends one use.
            object->dropReference();
            if (plugin->module)
                plugin->module->releaseUse();
            return;
        }
    }
    // Built-in instances, holders and plug-in instances no longer listed end here with a plain
    // release.
    object->dropReference();
}

}  // namespace Kestrovan
