/*
 * Turns the bundles of a folder tree into a list of registered modules. The walk makes a module
 * object for each qualifying entry and hands it to one registration step, which refuses
 * duplicates, then tries the cached group and last the full load. Both ways end in the same list,
 * which holds one reference per module until the module is removed or the manager dies. The
 * bundle's modification time, kept in the group, decides which way is taken.
 */
#include "components/fmodulemanager.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/fstring.h"
#include "components/fapplicationhooks.h"
#include "components/fmodulebase.h"
#include "components/fmodulecache.h"
#include "components/ftextconvert.h"
#include "components/umenumaker.h"
#include "components/ustringlistmaker.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

// Folders nested deeper than this are not walked (a guard against loops
// through bind mounts).
const int32 kMaxDepth = 32;

// The name's case is ignored, and a leading dot starts no extension: "Synth.BUNDLE" gives
// "bundle", "a.tar.gz" gives "gz" and ".bundle" gives nothing.
std::string extensionOf(const std::string& name) {
    std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return std::string();
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string extensionOfType(const FFileType& type) {
    String text(type.getExtension());
    text.narrow(65001);
    return text.chars8() ? std::string(text.chars8()) : std::string();
}

std::string withoutTrailingSlash(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::u16string nameOf(const FModuleBase& module) {
    String name;
    module.getName(name);
    return name.chars16() ? std::u16string(name.chars16()) : std::u16string();
}

int32 seconds(const struct stat& info) {
    return static_cast<int32>(info.st_mtim.tv_sec);
}

}  // namespace

FModuleManager::FModuleManager(const char16* managerName)
    : name(managerName ? managerName : u""), cacheVersion(kCacheVersion), scanned(0) {}

// Gives back the one reference the list holds for each module.
FModuleManager::~FModuleManager() {
    for (FModuleBase* module : modules) module->dropReference();
}

// The type is built on the first call and shared by all managers, so the returned reference stays
// valid.
const FFileType& FModuleManager::getModuleFileType() const {
    static const FFileType type("Module", "BNDL", "bundle", nullptr, "bundle");
    return type;
}

bool FModuleManager::isModuleFile(const FNPath& path) const {
    if (path.isPackage())
        return true;
    String fileName(path.getName());
    fileName.narrow(65001);
    return fileName.chars8() &&
           extensionOf(fileName.chars8()) == extensionOfType(getModuleFileType());
}

// Null means the path is passed over: walk goes on to the next entry and addModulePath answers
// false.
FModuleBase* FModuleManager::createModule(const FNPath&) {
    return nullptr;
}

// False sends registerModule on to loadModule, so a derived class without a cache of its own can
// leave this hook alone.
bool FModuleManager::restoreModule(FDefaults*, FModuleBase*) {
    return false;
}

bool FModuleManager::loadModule(FDefaults*, FModuleBase*) {
    return true;
}

// An empty answer means the folder is unknown. scanOnce then scans nothing, and getModuleKey
// treats the module as lying outside.
std::string FModuleManager::getManagerFolder() const {
    char buffer[FNPath::kPosixBufferSize];
    if (!FNPath::standardFolder(2).getPosixPath(buffer) || !*buffer)
        return std::string();
    std::string folder = withoutTrailingSlash(buffer);
    if (folder.empty() || folder[0] != '/')
        return std::string();
    // The application folder is made when missing; the manager folder not.
    mkdir(folder.c_str(), 0755);
    // For the root folder the prefix becomes empty, which gives "/Name" and not "//Name".
    return (folder == "/" ? std::string() : folder) + "/" + toUtf8(name);
}

int32 FModuleManager::scanOnce() {
    if (scanned)
        return 0;
    // Set before the scan, so that a hook calling scanOnce again gets 0 instead of starting a
    // second walk. It stays set even when no folder was found.
    scanned = 1;
    FApplicationHooks::tellStartupStatus(name.c_str());
    int32 count = 0;
    std::string folder = getManagerFolder();
    FNPath path(FPath::kFolder);
    if (!folder.empty() && path.setFromPosixPath(folder.c_str()))
        count = scanFolder(path, nullptr);
    FApplicationHooks::tellStartupStatus(u"");
    return count;
}

int32 FModuleManager::scanFolder(const FNPath& folder, const FFileType* type) {
    char buffer[FNPath::kPosixBufferSize];
    if (!folder.getPosixPath(buffer))
        return 0;
    std::string root = withoutTrailingSlash(buffer);
    struct stat info;
    // stat follows links, so the starting folder itself may be a link to a folder; only the
    // entries below it are held to lstat.
    if (root.empty() || stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return 0;
    int32 count = 0;
    walk(root, type, count, 0);
    return count;
}

void FModuleManager::walk(const std::string& folder, const FFileType* type, int32& count,
                          int32 depth) {
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(directory)) {
        std::string item = entry->d_name;
        if (item != "." && item != "..")
            names.push_back(item);
    }
    // The names are gathered and the folder closed before any recursion, so a deep tree does not
    // keep one open handle per level.
    closedir(directory);
    // A stable order, whatever the file system's.
    std::sort(names.begin(), names.end());
    std::string moduleExtension = extensionOfType(getModuleFileType());
    for (const std::string& item : names) {
        std::string full = (folder == "/" ? std::string() : folder) + "/" + item;
        struct stat info;
        // lstat describes the link and not its target. A link to a folder therefore counts as a
        // file: it is never walked, but may still qualify by its extension.
        if (lstat(full.c_str(), &info) != 0)
            continue;
        bool isFolder = S_ISDIR(info.st_mode);
        bool isPackage = isFolder && extensionOf(item) == moduleExtension;
        FNPath path(isPackage ? FPath::kPackage : isFolder ? FPath::kFolder : FPath::kFile);
        if (!path.setFromPosixPath(full.c_str()))
            continue;
        // With a type given only the extension decides, and isModuleFile is not asked.
        bool qualifies = type ? extensionOf(item) == extensionOfType(*type) : isModuleFile(path);
        if (qualifies) {
            if (FModuleBase* module = createModule(path))
                count += registerModule(module) ? 1 : 0;
        } else if (isFolder && !isPackage && item[0] != '.' && depth < kMaxDepth) {
            // An entry that qualified is not entered, even when no module came of it. A package of
            // another type than the one asked for is not entered either.
            walk(full, type, count, depth + 1);
        }
    }
}

// Takes over the caller's reference: the list keeps it on success, and it is dropped otherwise, so
// the caller must not use the module after false. Duplicates are refused first, before they can
// touch the cache or load code.
bool FModuleManager::registerModule(FModuleBase* module) {
    if (isListed(*module)) {
        module->dropReference();
        return false;
    }
    if (registerFromCache(module) || registerNewModule(module))
        return true;
    module->dropReference();
    return false;
}

bool FModuleManager::addModulePath(const FNPath& path) {
    FModuleBase* module = createModule(path);
    return module && registerModule(module);
}

// A derived class that stores more keys must name them here as well, or they survive when a stale
// group is emptied.
std::vector<std::string> FModuleManager::cacheKeys(FDefaults*) const {
    return {"LastModified"};
}

bool FModuleManager::registerFromCache(FModuleBase* module) {
    if (!module->isArchitectureSupported())
        return false;
    // The architecture is checked first, so a bundle that cannot run here neither creates a group
    // nor empties one.
    FDefaults* group = FModuleCache::getGroup(getModuleKey(*module), cacheVersion, true);
    int32 stored = 0;
    // The times must be equal, not just recent: an older bundle copied back over a newer one is
    // also loaded afresh. restoreModule is called only once the time matches.
    if (FModuleCache::readInt(group, "LastModified", stored) &&
        stored == getModificationTime(*module) && restoreModule(group, module)) {
        appendModule(module);
        return true;
    }
    // Emptied here so that loadModule, which is tried next, does not find values of the former
    // bundle.
    FModuleCache::forgetGroup(group, cacheKeys(group));
    return false;
}

bool FModuleManager::registerNewModule(FModuleBase* module) {
    if (!module->isArchitectureSupported())
        return false;
    FDefaults* group = FModuleCache::getGroup(getModuleKey(*module), cacheVersion, true);
    if (loadModule(group, module)) {
        // The time is written only after loading succeeded. A failed module keeps no time, so the
        // next run tries to load it again.
        FModuleCache::writeInt(group, "LastModified", getModificationTime(*module));
        appendModule(module);
        return true;
    }
    FModuleCache::forgetGroup(group, cacheKeys(group));
    return false;
}

// Both times count because overwriting the executable in place need not change the bundle folder's
// own time: with 100 for the folder and 250 for the executable the answer is 250. A path that
// cannot be read adds nothing, and 0 is left when both fail.
int32 FModuleManager::getModificationTime(const FModuleBase& module) {
    struct stat info;
    int32 time = 0;
    if (stat(module.posixPath().c_str(), &info) == 0)
        time = seconds(info);
    if (stat(module.executablePath().c_str(), &info) == 0)
        time = std::max(time, seconds(info));
    return time;
}

std::string FModuleManager::getModuleKey(const FModuleBase& module) const {
    std::string path = module.posixPath();
    std::string folder = path.substr(0, path.rfind('/') + 1);
    std::string manager = getManagerFolder();
    std::string middle = "\\";
    // For a manager "Plugins" with the folder "/app/Plugins", the module
    // "/app/Plugins/Fx/Synth.bundle" has the middle "/Fx/" and the key "Plugins/Fx/Synth". From
    // "/other" it would be "Plugins\Synth".
    if (!manager.empty() && folder.compare(0, manager.size(), manager) == 0)
        middle = folder.substr(manager.size());
    return toUtf8(name) + middle + toUtf8(nameOf(module));
}

void FModuleManager::appendModule(FModuleBase* module) {
    modules.push_back(module);
}

bool FModuleManager::isListed(const FModuleBase& module) const {
    for (FModuleBase* listed : modules)
        if (listed->isEqual(&module))
            return true;
    return false;
}

// With a first entry the module at list position i stands at i + 2, otherwise at i.
UStringListValue* FModuleManager::createModuleListValue(const char16* firstEntry) const {
    std::vector<std::u16string> names;
    if (firstEntry) {
        names.emplace_back(firstEntry);
        names.emplace_back(u"~-~");
    }
    for (FModuleBase* module : modules) names.push_back(nameOf(*module));
    return StringListMaker::make(names);
}

UMenu* FModuleManager::createModuleMenu(CmObject* handler) const {
    std::vector<std::u16string> names;
    for (FModuleBase* module : modules) names.push_back(nameOf(*module));
    // All names are complete before a title points into them, and they live until the menu is
    // made; a growing vector could move the texts.
    std::vector<MenuMaker::Entry> entries(names.size());
    for (size_t i = 0; i < names.size(); i++) {
        entries[i].title = names[i].c_str();
        entries[i].tag = static_cast<int32>(i);
    }
    return MenuMaker::make(nullptr, entries, handler);
}

FModuleBase* FModuleManager::getModule(int32 index) const {
    return index >= 0 && index < countModules() ? modules[index] : nullptr;
}

FModuleBase* FModuleManager::findModule(const char16* moduleName) const {
    int32 index = indexOfModule(moduleName);
    return index >= 0 ? modules[index] : nullptr;
}

// Names are compared exactly, case included. When bundles from different folders share a name, the
// first in the list is found.
int32 FModuleManager::indexOfModule(const char16* moduleName) const {
    if (!moduleName)
        return -1;
    for (size_t i = 0; i < modules.size(); i++)
        if (nameOf(*modules[i]) == moduleName)
            return static_cast<int32>(i);
    return -1;
}

// The match is by equality, so the object handed back may be another than the one passed in. Later
// modules move down by one, which makes indexes and menu tags taken earlier stale.
FModuleBase* FModuleManager::removeModule(FModuleBase* module) {
    if (!module)
        return nullptr;
    for (auto it = modules.begin(); it != modules.end(); ++it) {
        if ((*it)->isEqual(module)) {
            FModuleBase* found = *it;
            modules.erase(it);
            return found;
        }
    }
    return nullptr;
}

}  // namespace Kestrovan
