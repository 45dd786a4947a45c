/*
 * Describes components and makes their objects in three ways: through a stored create function,
 * through a compiled-in object function with its argument, or through the factory of a plug-in
 * module. fill loads a plug-in description from a module's class record; createInstance and
 * createObject then ask the factory for the object and put it into a CmDelegatingUnknown or hand
 * it out bare. A plug-in's createInstance further offers the holder to the registered wrappers,
 * which sit in one shared list and may answer an object of their own instead.
 */
#include "components/fcomponentdescription.h"

#include <unistd.h>

#include <climits>
#include <mutex>

#include "base/fstring.h"
#include "components/fmodulebase.h"
#include "components/ftextconvert.h"
#include "components/imodulefactory.h"
#include "containers/cmdelegatingunknown.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

// The program's own file name, which stands for the application bundle's.
std::u16string programName() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::u16string();
    std::string path(buffer, static_cast<size_t>(length));
    // For /opt/host the last slash is at 4 and the name starts at 5; without a slash, npos + 1
    // wraps to 0 and the whole text is kept.
    return fromUtf8(path.substr(path.rfind('/') + 1));
}

std::u16string lastComponent(const FNPath* path) {
    if (!path)
        return std::u16string();
    String name(path->getName());
    name.widen(0);
    return name.chars16() ? std::u16string(name.chars16()) : std::u16string();
}

}  // namespace

MetaClass FComponentDescription::metaClass("FComponentDescription", &FComponentDescription::create,
                                           nullptr, &CmObject::metaClass);
MetaClass FCompiledInComponentDescription::metaClass(
    "FCompiledInComponentDescription", &FCompiledInComponentDescription::create, nullptr,
    &FComponentDescription::metaClass);
MetaClass FPluginComponent::metaClass("FPluginComponent", &FPluginComponent::create, nullptr,
                                      &FComponentDescription::metaClass);
MetaClass FPluginWrapper::metaClass("FPluginWrapper", &FPluginWrapper::create, nullptr,
                                    &CmObject::metaClass);

// FComponentDescription

FObject* FComponentDescription::create() {
    return new FComponentDescription;
}

FComponentDescription::FComponentDescription()
    : classFlags(0), createFunction(nullptr), cardinality(1), classID(), active(1) {}

FComponentDescription::~FComponentDescription() = default;

// Orders by category, then by name, and reduces the result to -1, 0 or 1. Two descriptions that
// agree in both compare as equal even when their class IDs differ; objects of other classes are
// left to the base comparison.
int32 FComponentDescription::compare(const CmObject* other) const {
    if (!other || !other->isOfClass(kClassName, true))
        return CmObject::compare(other);
    auto* description = static_cast<const FComponentDescription*>(other);
    int32 order = category.compare(description->category);
    if (order == 0)
        order = name.compare(description->name);
    return order == 0 ? 0 : order > 0 ? 1 : -1;
}

void FComponentDescription::copyTo(FComponentDescription& copy) const {
    copy.classFlags = classFlags;
    copy.subCategories = subCategories;
    copy.version = version;
    copy.sdkVersion = sdkVersion;
    copy.createFunction = createFunction;
    copy.cardinality = cardinality;
    copy.setName16(name);
    copy.category = category;
    copy.classID = classID;
    copy.active = active;
}

CmObject* FComponentDescription::clone() const {
    auto* copy = new FComponentDescription;
    copyTo(*copy);
    return copy;
}

// Sets both forms of the name together; writing to name directly would leave name8 with the old
// text.
void FComponentDescription::setName16(const std::u16string& text) {
    name = text;
    name8 = toUtf8(text);
}

const std::u16string& FComponentDescription::setName(const char* text) {
    setName16(fromUtf8(text ? text : ""));
    return name;
}

std::u16string FComponentDescription::getVendor() const {
    return u"Kestrovan";
}

std::u16string FComponentDescription::getUrl() const {
    return u"https://www.kestrovan.example";
}

std::u16string FComponentDescription::getEmail() const {
    return u"support@kestrovan.example";
}

std::u16string FComponentDescription::getFileName() const {
    return programName();
}

const FNPath* FComponentDescription::getPath() const {
    static std::mutex lock;
    static FNPath* shared = new FNPath(FPath::kPackage);
    std::lock_guard<std::mutex> guard(lock);
    String folder;
    FNPath::standardFolder(2).getFullPath(folder);
    String file;
    std::u16string name16 = programName();
    file.assignText16(name16.c_str());
    // The one static path is refilled on each call, so a pointer from an earlier call shows the
    // new contents as well, and it is not the caller's to free.
    shared->setFolder(folder);
    shared->setName(file);
    return shared;
}

FUnknown* FComponentDescription::createInstance(FUnknown* context) {
    if (!createFunction)
        return nullptr;
    FUnknown* object = createFunction(context, this);
    if (object)
        active = 1;
    return object;
}

FUnknown* FComponentDescription::createObject(bool) {
    return createInstance(nullptr);
}

// FCompiledInComponentDescription

FObject* FCompiledInComponentDescription::create() {
    return new FCompiledInComponentDescription;
}

CmObject* FCompiledInComponentDescription::clone() const {
    auto* copy = new FCompiledInComponentDescription;
    copyTo(*copy);
    copy->objectFunction = objectFunction;
    copy->argument = argument;
    return copy;
}

FUnknown* FCompiledInComponentDescription::createInstance(FUnknown*) {
    FUnknown* object = objectFunction ? objectFunction(argument) : nullptr;
    if (!object)
        return nullptr;
    auto* holder = new CmDelegatingUnknown(object, nullptr);
    // The holder has the object now, so the reference that came from objectFunction is given up.
    object->dropReference();
    return static_cast<FObject*>(holder);
}

FUnknown* FCompiledInComponentDescription::createObject(bool wrapped) {
    if (wrapped)
        return createInstance(nullptr);
    return objectFunction ? objectFunction(argument) : nullptr;
}

// FPluginComponent

FObject* FPluginComponent::create() {
    return new FPluginComponent;
}

FPluginComponent::FPluginComponent() : module(nullptr), infoPath(nullptr) {}

FPluginComponent::~FPluginComponent() {
    if (infoPath)
        infoPath->dropReference();
}

CmObject* FPluginComponent::clone() const {
    auto* copy = new FPluginComponent;
    copyTo(*copy);
    // The module is copied as a bare pointer, while the shared infoPath gains a reference for the
    // copy, since each destructor drops one.
    copy->module = module;
    copy->infoPath = infoPath;
    if (infoPath)
        infoPath->addReference();
    copy->vendor = vendor;
    copy->url = url;
    copy->email = email;
    copy->instances = instances;
    return copy;
}

void FPluginComponent::fill(FModule* owner, const ModuleClassRecordWide& record,
                            const char16* infoPathText) {
    module = owner;
    // A record's cardinality of 1 stays 1; other values, such as 0 or 5, become kUnlimited.
    cardinality = record.cardinality == 1 ? 1 : kUnlimited;
    setName16(fieldText(record.name));
    category = fieldText(record.category);
    classID.fromBytes(record.classID);
    classFlags = static_cast<uint32>(record.classFlags);
    subCategories = fieldText(record.subCategories);
    version = fieldText(record.version);
    sdkVersion = fieldText(record.sdkVersion);
    vendor = fieldText(record.vendor);
    // The class record's vendor wins over the factory's, but url and email come from the factory's
    // record even then.
    if (vendor.empty() && owner)
        vendor = fromUtf8(fieldText(owner->getFactoryRecord().vendor));
    if (!vendor.empty() && owner) {
        url = fromUtf8(fieldText(owner->getFactoryRecord().url));
        email = fromUtf8(fieldText(owner->getFactoryRecord().email));
    }
    // Dropping the old path lets fill run again on the same description. Without a text infoPath
    // stays null and getPath falls back to the module's path.
    if (infoPath)
        infoPath->dropReference();
    infoPath = nullptr;
    if (infoPathText && *infoPathText) {
        String text;
        text.assignText16(infoPathText);
        infoPath = new FNPath(text, FPath::kFile);
    }
    createFunction = nullptr;
}

const FNPath* FPluginComponent::getPath() const {
    if (infoPath)
        return infoPath;
    return module ? module->getPath() : nullptr;
}

std::u16string FPluginComponent::getFileName() const {
    return lastComponent(getPath());
}

FUnknown* FPluginComponent::makeObject() {
    IModuleFactory* factory = module ? module->getFactory(true) : nullptr;
    if (!factory)
        return nullptr;
    void* object = nullptr;
    if (factory->createInstance(classID.bytes(), FUnknown::iid.bytes(), &object) != 0 || !object)
        return nullptr;
    return static_cast<FUnknown*>(object);
}

// The first wrapper that answers an object decides the result. One that applies but answers null
// marks a failure, yet later ones are still tried: null from the first and an object from the
// second gives the second's object, while null from the first with no other applying gives null.
// When no wrapper applies, the plain holder is the answer.
FUnknown* FPluginComponent::createInstance(FUnknown*) {
    FUnknown* object = makeObject();
    if (!object)
        return nullptr;
    auto* holder = new CmDelegatingUnknown(object, module);
    object->dropReference();
    FUnknown* delegating = static_cast<FObject*>(holder);
    bool failed = false;
    // A wrap function must not register or remove wrappers, as that could invalidate this walk
    // over the live list.
    for (FPluginWrapper* wrapper : FPluginWrapper::list()) {
        bool applies = !wrapper->category.empty() && wrapper->category == category;
        if (!applies && wrapper->interfaceID.isNonZero()) {
            void* answer = nullptr;
            if (object->getInterface(wrapper->interfaceID, &answer) == kResultOk && answer) {
                static_cast<FUnknown*>(answer)->dropReference();
                applies = true;
            }
        }
        if (!applies || !wrapper->wrapFunction)
            continue;
        if (FUnknown* wrapped = wrapper->wrapFunction(delegating, this)) {
            // The holder belongs to the wrapper's result now.
            active = 1;
            return wrapped;
        }
        failed = true;
    }
    if (failed) {
        delegating->dropReference();
        return nullptr;
    }
    active = 1;
    return delegating;
}

FUnknown* FPluginComponent::createObject(bool wrapped) {
    FUnknown* object = makeObject();
    if (!object)
        return nullptr;
    if (wrapped) {
        auto* holder = new CmDelegatingUnknown(object, module);
        object->dropReference();
        return static_cast<FObject*>(holder);
    }
    // The bare object has no holder to carry the module, so its use is counted on the module
    // directly. The module is not null here, because makeObject would have answered null.
    module->addUse();
    void* identity = nullptr;
    if (object->getInterface(FUnknown::iid, &identity) == kResultOk && identity) {
        static_cast<FUnknown*>(identity)->dropReference();
        // Kept without a reference, as a key for removeInstance. The FUnknown a component answers
        // for itself may have another address than object, so removeInstance must be given that
        // identity.
        instances.push_back(static_cast<FUnknown*>(identity));
    } else {
        instances.push_back(object);
    }
    return object;
}

// Forgets one entry and leaves the module's use count as it is; false means the identity was not
// recorded.
bool FPluginComponent::removeInstance(FUnknown* identity) {
    for (auto it = instances.begin(); it != instances.end(); ++it) {
        if (*it == identity) {
            instances.erase(it);
            return true;
        }
    }
    return false;
}

// FPluginWrapper

FObject* FPluginWrapper::create() {
    return new FPluginWrapper;
}

CmObject* FPluginWrapper::clone() const {
    auto* copy = new FPluginWrapper;
    copy->category = category;
    copy->interfaceID = interfaceID;
    copy->wrapFunction = wrapFunction;
    return copy;
}

namespace {

// Holds the reference with which each registered wrapper was created; clear drops them, at the
// latest when the static list is destroyed at exit.
struct WrapperList {
    ~WrapperList() { clear(); }
    void clear() {
        for (FPluginWrapper* wrapper : entries) wrapper->dropReference();
        entries.clear();
    }
    std::vector<FPluginWrapper*> entries;
};

WrapperList& wrappers() {
    // Built on the first call, so a registration made during another file's static initialisation
    // finds a ready list.
    static WrapperList list;
    return list;
}

}  // namespace

std::vector<FPluginWrapper*>& FPluginWrapper::list() {
    return wrappers().entries;
}

void FPluginWrapper::removeAll() {
    wrappers().clear();
}

bool FPluginWrapper::registerForInterface(const FUID& interfaceID, WrapFunction function) {
    auto* wrapper = new FPluginWrapper;
    wrapper->interfaceID = interfaceID;
    wrapper->wrapFunction = function;
    list().push_back(wrapper);
    return true;
}

bool FPluginWrapper::registerForCategory(const char* category, WrapFunction function) {
    auto* wrapper = new FPluginWrapper;
    wrapper->category = category ? category : "";
    wrapper->wrapFunction = function;
    list().push_back(wrapper);
    return true;
}

// Considers wrappers registered for an interface and stops at the first whose interface the object
// answers, even when its wrap function gives null. That function gets no description, so it must
// accept a null one. The caller's own reference on object is not dropped.
FUnknown* FPluginWrapper::wrapObject(FUnknown* object) {
    if (!object)
        return nullptr;
    for (FPluginWrapper* wrapper : list()) {
        if (!wrapper->interfaceID.isNonZero() || !wrapper->wrapFunction)
            continue;
        void* answer = nullptr;
        if (object->getInterface(wrapper->interfaceID, &answer) != kResultOk || !answer)
            continue;
        static_cast<FUnknown*>(answer)->dropReference();
        auto* holder = new CmDelegatingUnknown(object, nullptr);
        FUnknown* result = wrapper->wrapFunction(static_cast<FObject*>(holder), nullptr);
        holder->dropReference();
        return result;
    }
    return nullptr;
}

}  // namespace Kestrovan
