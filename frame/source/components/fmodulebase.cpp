/*
 * Loads a module bundle's code on demand, gets its factory and unloads it again when the last use
 * ends. load checks the executable's path, opens the bundle, runs its bundleEntry and then calls
 * initFactory, where FModule fetches the factory. unload goes the other way: factory, bundleExit,
 * bundle. Component holders report to their module through a hook set at start-up, and these
 * reports move the use count that decides when to unload.
 */
#include "components/fmodulebase.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/fstring.h"
#include "containers/cmdelegatingunknown.h"
#include "corefoundation/cfbundle.h"
#include "corefoundation/cfstring.h"

namespace Kestrovan {

namespace {

// The component holders tell their owner module when they come and go.
const bool ownerTellerRegistered = [] {
    // Set during static initialisation; the constant exists only to have this run.
    CmDelegatingUnknown::tellOwner = [](FModuleBase* owner, CmDelegatingUnknown* holder,
                                        bool added) {
        if (added)
            owner->addInstance(holder);
        else
            owner->removeInstance(holder);
    };
    return true;
}();

// Symbols found by name are cast to these types without a check, so a module must export exactly
// these signatures.
typedef bool (*BundleEntry)(CFBundleRef);
typedef void (*BundleExit)();
typedef IModuleFactory* (*GetPluginFactory)();

CFBundleRef bundleOf(void* bundle) {
    return static_cast<CFBundleRef>(bundle);
}

// Unloads the code unless another module object of the same bundle still
// holds it, then lets the bundle go.
void releaseBundle(CFBundleRef bundle) {
    // CFBundleCreate gives the same object again for a bundle that is already open. With two
    // modules on one bundle the count is 2 and the first release leaves the code loaded; the
    // second finds 1 and unloads it. The test has to come before CFRelease.
    if (CFGetRetainCount(bundle) == 1)
        CFBundleUnloadExecutable(bundle);
    CFRelease(bundle);
}

CFBundleRef createBundle(const std::string& path) {
    // A relative path would depend on the current folder, so only absolute ones are taken. The
    // caller owns the bundle returned.
    if (path.empty() || path[0] != '/')
        return nullptr;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()),
        static_cast<CFIndex>(path.size()), true);
    if (!url)
        return nullptr;
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return bundle;
}

// Architecture names by ELF machine number.
const char* architectureName(uint16 machine) {
    // The spellings must match hostArchitecture, as isArchitectureSupported compares the two as
    // text.
    switch (machine) {
        case EM_PPC:
            return "ppc";
        case EM_PPC64:
            return "ppc64";
        case EM_386:
            return "i_386";
        case EM_X86_64:
            return "x86_64";
        case EM_AARCH64:
            return "arm64";
        default:
            return nullptr;
    }
}

bool isTrustedEntry(const struct stat& info) {
    // Root-owned entries with mode 0755 pass and those with 0775 fail, while a root-owned folder
    // with 1777 passes, because the sticky bit keeps users from renaming or deleting each other's
    // entries.
    uid_t user = geteuid();
    if (info.st_uid != user && info.st_uid != 0)
        return false;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    // A shared folder such as /tmp: owned by root, with the sticky bit.
    return S_ISDIR(info.st_mode) && info.st_uid == 0 && (info.st_mode & S_ISVTX);
}

}  // namespace

MetaClass FModuleBase::metaClass("FModuleBase", &FModuleBase::create, nullptr,
                                 &CmObject::metaClass);
MetaClass FModule::metaClass("FModule", &FModule::create, nullptr, &FModuleBase::metaClass);

FObject* FModuleBase::create() {
    return new FModuleBase;
}

FObject* FModule::create() {
    return new FModule;
}

// The path is cloned, so the caller keeps its own. Without a path the module can exist, but load
// refuses it.
FModuleBase::FModuleBase(const FNPath* source)
    : path(source ? static_cast<FNPath*>(source->clone()) : nullptr),
      bundle(nullptr),
      lock("FLock"),
      useCount(0),
      flags(0),
      resourceMap(0) {}

FModuleBase::~FModuleBase() {
    // For an FModule the bundle is already gone here, and this returns at once.
    unload();
    if (path)
        path->dropReference();
}

int32 FModuleBase::addUse() {
    FGuard guard(lock);
    return ++useCount;
}

int32 FModuleBase::releaseUse() {
    FGuard guard(lock);
    if (useCount > 0)
        useCount--;
    // A count going from 2 to 1 keeps the code, and from 1 to 0 unloads it unless kKeepLoaded is
    // set. unload takes the lock again, so it must be re-enterable.
    if (useCount == 0 && !(flags & kKeepLoaded))
        unload();
    return useCount;
}

int32 FModuleBase::addInstance(CmDelegatingUnknown*) {
    return addUse();
}

int32 FModuleBase::removeInstance(CmDelegatingUnknown*) {
    return releaseUse();
}

void FModuleBase::getName(String& name) const {
    name.assignText16(u"");
    if (!path)
        return;
    String text(path->getName());
    text.widen(0);
    const char16* chars = text.chars16();
    int32 length = text.length();
    int32 dot = -1;
    for (int32 i = length - 1; i >= 0; i--) {
        if (chars[i] == u'.') {
            dot = i;
            break;
        }
    }
    // The extension is cut only if no space follows its dot: "Echo.bundle" becomes "Echo", while
    // "Reverb 2.1 beta" stays whole. A name that starts with its only dot is kept too.
    bool cut = dot > 0;
    for (int32 i = dot + 1; cut && i < length; i++) cut = chars[i] != u' ';
    name.assignText16(chars, cut ? dot : length, false);
}

std::string FModuleBase::posixPath() const {
    char buffer[FNPath::kPosixBufferSize];
    if (!path || !path->getPosixPath(buffer))
        return std::string();
    std::string text(buffer);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string FModuleBase::executablePath() const {
    std::string folder = posixPath();
    if (folder.empty())
        return folder;
    // "/opt/fx/Echo.bundle" gives "/opt/fx/Echo.bundle/Contents/Linux/Echo.so". This needs the
    // trailing slashes gone, as posixPath leaves them, or the name would be empty.
    std::string name = folder.substr(folder.rfind('/') + 1);
    std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return folder + "/Contents/Linux/" + name + ".so";
}

bool FModuleBase::isTrustedFile(const std::string& file) {
    if (file.empty() || file[0] != '/')
        return false;
    std::string current = file;
    while (true) {
        struct stat info;
        // lstat looks at a link itself, and as links on Linux have mode 0777, a path with a
        // symbolic link in it is refused.
        if (lstat(current.c_str(), &info) != 0 || !isTrustedEntry(info))
            return false;
        if (current == "/")
            return true;
        std::string::size_type slash = current.rfind('/');
        // Climbs from "/opt/a.so" to "/opt" and "/", since whoever can write to a parent folder
        // could exchange what lies below it. The slash at 0 is handled apart because the substring
        // would be empty.
        current = slash == 0 ? std::string("/") : current.substr(0, slash);
    }
}

void FModuleBase::logProblem(const std::string& text) {
    // Load failures go to the console only; nothing is shown to the user.
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool FModuleBase::isEqual(const CmObject* other) const {
    if (other && other != this && other->isOfClass("FModuleBase", true)) {
        const FNPath* otherPath = static_cast<const FModuleBase*>(other)->path;
        // Two modules are equal when their paths are; if either has none, they are not.
        return path && otherPath && path->isEqual(otherPath);
    }
    return CmObject::isEqual(other);
}

CmObject* FModuleBase::clone() const {
    FModuleBase* copy = new FModuleBase(path);
    // The copy starts unloaded with no uses and has to load for itself.
    copy->flags = flags;
    return copy;
}

void* FModuleBase::getFunction(const char* name) const {
    // Reads the member, so load has to set bundle before it can look up bundleEntry.
    if (!bundle || !name)
        return nullptr;
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    if (!text)
        return nullptr;
    void* function = CFBundleGetFunctionPointerForName(bundleOf(bundle), text);
    CFRelease(text);
    return function;
}

const char* FModuleBase::hostArchitecture() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__i386__)
    return "i_386";
#elif defined(__aarch64__)
    return "arm64";
#elif defined(__powerpc64__)
    return "ppc64";
#else
    return "ppc";
#endif
}

bool FModuleBase::getArchitectures(std::vector<std::string>& names) const {
    // The executable's ELF header names its one architecture.
    std::string executable = executablePath();
    if (executable.empty())
        return false;
    FILE* file = std::fopen(executable.c_str(), "rb");
    if (!file)
        return false;
    // The 20 bytes are 16 of identification, 2 of e_type and 2 of e_machine. In an x86_64 file
    // bytes 18 and 19 are 62 and 0, which read low byte first give EM_X86_64.
    unsigned char header[EI_NIDENT + 4] = {};
    size_t got = std::fread(header, 1, sizeof(header), file);
    std::fclose(file);
    if (got != sizeof(header) || std::memcmp(header, ELFMAG, SELFMAG) != 0)
        return false;
    // e_machine follows e_type, in the byte order the header names.
    uint16 machine = header[EI_DATA] == ELFDATA2MSB
                         ? static_cast<uint16>(header[EI_NIDENT + 2] << 8 | header[EI_NIDENT + 3])
                         : static_cast<uint16>(header[EI_NIDENT + 3] << 8 | header[EI_NIDENT + 2]);
    // A machine not in the table adds no name but still counts as a readable file.
    if (const char* name = architectureName(machine))
        names.push_back(name);
    return true;
}

bool FModuleBase::isArchitectureSupported() const {
    std::vector<std::string> names;
    if (!getArchitectures(names))
        return false;
    for (const std::string& name : names)
        if (name == hostArchitecture())
            return true;
    return false;
}

bool FModuleBase::load() {
    FGuard guard(lock);
    // With the code already loaded, only the factory is asked for again.
    if (!bundle) {
        std::string folder = posixPath();
        std::string executable = executablePath();
        if (!isTrustedFile(executable)) {
            logProblem("Module refused (not a trusted file): " + executable);
            unload();
            return false;
        }
        CFBundleRef loaded = createBundle(folder);
        if (!loaded) {
            unload();
            return false;
        }
        if (!CFBundleLoadExecutable(loaded)) {
            logProblem("Module could not be loaded: " + executable);
            // No code was loaded, so a plain release is enough.
            CFRelease(loaded);
            unload();
            return false;
        }
        bundle = loaded;
        auto entry = reinterpret_cast<BundleEntry>(getFunction("bundleEntry"));
        if (!entry || !entry(loaded)) {
            logProblem("Module entry missing or refused: " + executable);
            // Cleared first, so that the unload below does not call bundleExit for a module whose
            // entry did not succeed.
            bundle = nullptr;
            releaseBundle(loaded);
            unload();
            return false;
        }
    }
    if (initFactory())
        return true;
    unload();
    return false;
}

void FModuleBase::unload() {
    FGuard guard(lock);
    if (!bundle)
        return;
    // The factory's code lives in the bundle, so its reference has to go before the code does, and
    // before bundleExit.
    releaseFactory();
    if (auto exit = reinterpret_cast<BundleExit>(getFunction("bundleExit")))
        exit();
    resourceMap = 0;
    releaseBundle(bundleOf(bundle));
    bundle = nullptr;
    // Late removeInstance calls then find 0 and cannot take the count below it.
    useCount = 0;
}

FModule::FModule(const FNPath* path) : FModuleBase(path), factoryRecord{}, factory(nullptr) {}

FModule::~FModule() {
    // Called here while releaseFactory still means FModule's; in the base destructor the factory
    // would no longer be reached.
    unload();
}

CmObject* FModule::clone() const {
    FModule* copy = new FModule(path);
    copy->flags = flags;
    copy->factoryRecord = factoryRecord;
    return copy;
}

IModuleFactory* FModule::getFactory(bool loadIfNeeded) {
    // The pointer comes without an added reference and is good only until the module unloads. A
    // failed load gives null.
    if (factory || !loadIfNeeded)
        return factory;
    load();
    return factory;
}

void FModule::setFactoryRecord(const ModuleFactoryRecord& record) {
    factoryRecord = record;
    terminateRecord(factoryRecord);
    // The flag is only ever added here, so a later record without it does not clear it.
    if (factoryRecord.flags & ModuleFactoryRecord::kKeepLoaded)
        flags |= kKeepLoaded;
}

bool FModule::initFactory() {
    if (!bundle)
        return false;
    auto entry = reinterpret_cast<GetPluginFactory>(getFunction("GetPluginFactory"));
    if (!entry)
        return false;
    if (factory)
        factory->dropReference();
    // The reference from the entry function is kept until releaseFactory. On null, load unloads
    // the module again.
    factory = entry();
    if (!factory)
        return false;
    // Factories without the wide interface are accepted as they are; the others get the context
    // before getFactory hands them out.
    if (auto* wide = queryInterface<IModuleFactoryWide>(factory)) {
        wide->setContext(FStandardPluginContext::instance());
        wide->dropReference();
    }
    return true;
}

void FModule::releaseFactory() {
    if (factory)
        factory->dropReference();
    factory = nullptr;
}

}  // namespace Kestrovan
