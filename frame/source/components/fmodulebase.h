// FModuleBase: one plug-in module, a bundle (<name>.bundle/Contents/Linux/
// <name>.so) whose code is loaded on demand. It calls the bundle's
// "bundleEntry" and "bundleExit" functions and counts its users under its
// lock; when the last user goes, the code is unloaded unless the module is
// kept loaded. FModule adds the plug-in factory ("GetPluginFactory") and the
// module's factory record.
//
// Only bundles that pass the trust check are loaded: an absolute path whose
// file and every folder above it belong to the user or to root and are not
// writable by others (a root-owned sticky folder such as /tmp excepted).
#pragma once

#include <string>
#include <vector>

#include "base/flock.h"
#include "components/imodulefactory.h"
#include "containers/cmobject.h"
#include "storage/fnpath.h"

namespace Kestrovan {

class CmDelegatingUnknown;
class String;

class FModuleBase : public CmObject {
    CMCLASS(FModuleBase, CmObject)

public:
    enum : int32 { kKeepLoaded = 1 };

    // Keeps a copy of the path (none for a null path).
    explicit FModuleBase(const FNPath* path = nullptr);
    ~FModuleBase() override;

    // Under the lock: one user more; answers the new count. Loads nothing.
    virtual int32 addUse();
    // Under the lock: one user fewer, never below 0. At 0 a module not kept
    // loaded is unloaded. Answers the new count.
    virtual int32 releaseUse();
    // The bundle's file name without its extension; empty without a path.
    virtual void getName(String& name) const;
    // Loads the code, calls "bundleEntry" (which must exist and answer
    // true) and initFactory. A loaded module only runs initFactory again.
    virtual bool load();
    // Reading from an archive keeps its name beside loading the code.
    using CmObject::load;
    virtual void unload();
    virtual bool initFactory() { return true; }
    virtual void releaseFactory() {}

    // The holders of instances made by the module's factory keep the module
    // in use while they live.
    virtual int32 addInstance(CmDelegatingUnknown* holder);
    virtual int32 removeInstance(CmDelegatingUnknown* holder);

    // Two modules are equal when their paths are.
    bool isEqual(const CmObject* other) const override;
    // A module of the same path, not loaded, with its own lock.
    CmObject* clone() const override;
    static FObject* create();

    // The function of the loaded bundle, or null.
    void* getFunction(const char* name) const;
    // The architecture names of the bundle's executable.
    bool getArchitectures(std::vector<std::string>& names) const;
    bool isArchitectureSupported() const;
    // The running program's own architecture name.
    static const char* hostArchitecture();

    bool isLoaded() const { return bundle != nullptr; }
    int32 getUseCount() const { return useCount; }
    const FNPath* getPath() const { return path; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }

    // The native text of the path ("" without one) and of the bundle's
    // executable.
    std::string posixPath() const;
    std::string executablePath() const;
    // True when the file and every folder above it pass the trust check.
    static bool isTrustedFile(const std::string& file);
    // Why a module was refused or skipped, for the console only.
    static void logProblem(const std::string& text);

protected:
    FNPath* path;
    void* bundle;
    FLock lock;
    int32 useCount;
    int32 flags;
    int16 resourceMap;
};

class FModule : public FModuleBase {
    CMCLASS(FModule, FModuleBase)

public:
    explicit FModule(const FNPath* path = nullptr);
    // Unloads the bundle first.
    ~FModule() override;

    // The factory; when there is none and load is set, loads the module and
    // answers what that made. No use is added: the caller that loaded it
    // gives it back with releaseUse, which unloads it when nobody uses it.
    IModuleFactory* getFactory(bool load);
    // Copies the record (texts terminated); flag 8 keeps the module loaded.
    void setFactoryRecord(const ModuleFactoryRecord& record);
    const ModuleFactoryRecord& getFactoryRecord() const { return factoryRecord; }

    bool initFactory() override;
    void releaseFactory() override;
    CmObject* clone() const override;
    static FObject* create();

private:
    ModuleFactoryRecord factoryRecord;
    IModuleFactory* factory;
};

}  // namespace Kestrovan
