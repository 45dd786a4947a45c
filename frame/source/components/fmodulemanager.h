// FModuleManager: finds plug-in modules (bundles) in the folder named after
// the manager inside the application folder, keeps one module object per
// bundle, and remembers per module a defaults group (the plug-in cache) that
// lets a later run register the module without loading its code as long as
// the bundle is unchanged. The registration itself is the business of the
// derived class's hooks (createModule, restoreModule, loadModule).
#pragma once

#include <string>
#include <vector>

#include "base/ftypes.h"
#include "containers/ffiletype.h"

namespace Kestrovan {

class FDefaults;
class FModuleBase;
class FNPath;
class FPath;
class CmObject;
class UMenu;
class UStringListValue;

class FModuleManager {
public:
    static constexpr int32 kCacheVersion = 1;

    explicit FModuleManager(const char16* name);
    virtual ~FModuleManager();

    FModuleManager(const FModuleManager&) = delete;
    FModuleManager& operator=(const FModuleManager&) = delete;

    // "Module": type "BNDL", extension "bundle".
    virtual const FFileType& getModuleFileType() const;
    // A package folder, or a path whose file type is the module type.
    virtual bool isModuleFile(const FNPath& path) const;
    // A new module for the path (one reference); the base makes none.
    virtual FModuleBase* createModule(const FNPath& path);
    // Registers the module from its group without loading it.
    virtual bool restoreModule(FDefaults* group, FModuleBase* module);
    // Registers the module by loading it, filling its group.
    virtual bool loadModule(FDefaults* group, FModuleBase* module);

    // The first call scans the manager folder and answers the number of
    // modules added; later calls answer 0. The application's start-up status
    // names the manager while it scans.
    int32 scanOnce();
    // Scans the folder tree (not into packages, not through links to
    // folders); a null type takes module files. Answers the modules added.
    int32 scanFolder(const FNPath& folder, const FFileType* type);
    // Registers one module; false when it is listed already or both
    // registrations fail.
    bool addModulePath(const FNPath& path);

    FModuleBase* findModule(const char16* name) const;
    int32 indexOfModule(const char16* name) const;
    // Takes an equal module out of the list and hands it over (one
    // reference), or null.
    FModuleBase* removeModule(FModuleBase* module);

    // A new list value (one reference): the first entry and the separator
    // "~-~" when a first entry is given, then every module's name in list
    // order. Null in a program without the values library.
    UStringListValue* createModuleListValue(const char16* firstEntry) const;
    // A new menu (one reference) with one command entry per module in list
    // order: its name as title, its position as tag, handler receiving
    // "MenuSelect". Null in a program without the menus library.
    UMenu* createModuleMenu(CmObject* handler) const;

    int32 countModules() const { return static_cast<int32>(modules.size()); }
    FModuleBase* getModule(int32 index) const;
    const std::u16string& getName() const { return name; }
    bool isScanned() const { return scanned != 0; }

    // The manager folder's native path: the application folder and the
    // manager's name; empty while the application folder is unknown.
    std::string getManagerFolder() const;
    // The module's cache key: name + folder below the manager folder (or a
    // backslash when outside it) + module name, as UTF-8.
    std::string getModuleKey(const FModuleBase& module) const;
    // The content modification time of the module's bundle, in seconds: the
    // later of the bundle folder's and its executable's.
    static int32 getModificationTime(const FModuleBase& module);

protected:
    // Takes the module into the list (the list keeps the reference).
    void appendModule(FModuleBase* module);
    bool isListed(const FModuleBase& module) const;
    // The group keys this manager writes, so that a stale group is emptied.
    virtual std::vector<std::string> cacheKeys(FDefaults* group) const;

private:
    bool registerFromCache(FModuleBase* module);
    bool registerNewModule(FModuleBase* module);
    // Cached, then full registration of a module not yet listed; drops it
    // when both fail.
    bool registerModule(FModuleBase* module);
    void walk(const std::string& folder, const FFileType* type, int32& count, int32 depth);

    std::vector<FModuleBase*> modules;
    std::u16string name;
    int32 cacheVersion;
    int32 scanned;
};

}  // namespace Kestrovan
