// FComponentRegistry: the process-wide catalogue of creatable components,
// built-in and from plug-in modules. It is the module manager of the
// "Components" folder: modules found there register their classes from the
// plug-in cache without loading, or by loading their factory. Clients find
// components by category and index, class ID or name, count them and create
// instances; other components reach it through IComponentFactory.
//
// The process's registry is a static object installed at start-up; code
// below the components library reaches it only through instance(), and
// components through the class factory by IComponentFactory's ID. Tests may
// install another one with setInstance.
#pragma once

#include <string>
#include <vector>

#include "components/fcomponentdescription.h"
#include "components/fmodulemanager.h"
#include "components/fviewcomponent.h"
#include "components/imodulefactory.h"

namespace Kestrovan {

class FDefaults;
class FModule;
class CmObject;
class UMenu;
class UStringListValue;

class IComponentFactory : public FUnknown {
public:
    static constexpr FUID iid{0x7EA3DDA1, 0x07904977, 0x97A48588, 0xC1B71185};

    virtual int32 countComponents(const char* category) = 0;
    virtual const char* getComponentName(const char* category, int32 index) = 0;
    // Category "UID" reads the name as the hex text of a class ID.
    virtual FUnknown* createInstance(const char* category, const char* name) = 0;
    virtual void releaseInstance(FUnknown* object) = 0;
    // 0 when done; 2 when no module of the registry owns the factory.
    virtual int32 registerFactory(IModuleFactory* factory, FUnknown* info) = 0;

protected:
    ~IComponentFactory() = default;
};

// Told of every plug-in class registered from the cache or by loading.
class IPluginInitHook {
public:
    virtual void classRestored(FModule* module, const ModuleClassRecordWide* record, int32 index,
                               FDefaults* group) = 0;
    virtual void classLoaded(FModule* module, const ModuleClassRecordWide* record, int32 index,
                             FDefaults* group) = 0;

protected:
    ~IPluginInitHook() = default;
};

class FComponentRegistry : public FModuleManager, public IComponentFactory {
public:
    FComponentRegistry();
    ~FComponentRegistry() override;

    // The registry of the process; null while none is installed.
    static FComponentRegistry* instance() { return installed; }
    // Installs the registry (null removes it); the caller keeps ownership.
    static void setInstance(FComponentRegistry* registry) { installed = registry; }

    // Module hooks.
    FModuleBase* createModule(const FNPath& path) override;
    bool restoreModule(FDefaults* group, FModuleBase* module) override;
    bool loadModule(FDefaults* group, FModuleBase* module) override;

    // FUnknown: no counting; answers IComponentFactory.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

    // Lookups (each scans the module folder once first). Categories compare
    // whole and with case; names of findComponentByName without case.
    FComponentDescription* findComponent(const char* category, int32 index);
    FComponentDescription* findComponentByID(const FUID& classID);
    FComponentDescription* findComponentByName(const char* category, const char* name);
    int32 countComponents(const char* category) override;
    int32 getComponentCardinality(const char* category, int32 index);
    const char* getComponentName(const char* category, int32 index) override;
    const char* getComponentNameByID(const FUID& classID);
    int32 isComponentActive(const FUID& classID);

    // Instances (one reference for the caller) or null.
    virtual FUnknown* createInstance(FUnknown* context, const char* category, int32 index);
    virtual FUnknown* createInstanceByID(FUnknown* context, const FUID& classID);
    FUnknown* createInstanceByName(FUnknown* context, const char* category, const char* name);
    // flag non-zero: wrapped in a holder; 0: the component's own instance.
    virtual FUnknown* createInstanceOfClass(const FUID& classID, int32 flag);
    FUnknown* createTypedInstance(const char* className, FUnknown* context, const char* category,
                                  int32 index);
    FUnknown* createTypedInstanceByID(const char* className, FUnknown* context,
                                      const FUID& classID);
    FUnknown* createTypedInstanceByName(const char* className, FUnknown* context,
                                        const char* category, const char* name);
    FComponentDescription* findComponentForObject(FObject* object, const char* category);
    FUnknown* createInstanceForObject(FObject* object, const char* category);

    // Registration; the registry owns what it is given.
    bool addComponent(FComponentDescription* description);
    bool registerComponent(const char* category, const char* name,
                           FComponentDescription::CreateFunction function, int32 cardinality,
                           const FUID* classID);
    bool registerCompiledInComponent(int32 cardinality, const char* name, const char* category,
                                     const FUID& classID,
                                     FCompiledInComponentDescription::ObjectFunction function,
                                     void* argument);
    int32 removeComponent(const FUID& classID);
    void removeAllComponents();
    bool setModuleResident(const FUID& classID, bool resident);
    void saveAvailability(const char* category);
    // A new list value (one reference) of the names of the category's
    // components in list order; null when the category has none or in a
    // program without the values library.
    UStringListValue* createNameListValue(const char* category);
    // A new menu (one reference) with one command entry per component of the
    // category in list order: its name as title, its index as tag, its class
    // ID (32 hexadecimal digits) as the entry's text, handler receiving
    // "MenuSelect". Null when the category has none or in a program without
    // the menus library.
    UMenu* createComponentMenu(const char* category, CmObject* handler);
    // The "Components" folders of the system's and the user's data folders.
    int32 scanStandardFolders();

    // IComponentFactory.
    FUnknown* createInstance(const char* category, const char* name) override;
    void releaseInstance(FUnknown* object) override;
    int32 registerFactory(IModuleFactory* factory, FUnknown* info) override;

    // Plug-in classes.
    bool hasOnlyAcceptedCategories(IModuleFactory* factory);
    static void addPluginInitHook(IPluginInitHook* hook);
    static std::vector<IPluginInitHook*> getPluginInitHooks();
    // The categories whose modules are registered without flag 16.
    std::vector<std::string> acceptedCategories;
    // The class record of the index in wide form (zeroed first).
    static bool getWideRecord(IModuleFactory* factory, IModuleFactoryEx* ex,
                              IModuleFactoryWide* wide, int32 index,
                              ModuleClassRecordWide& record);
    // "Components\Category <category>\Available".
    static std::string availabilityGroupName(const std::string& category);

    // View components (fviewcomponent.cpp). The registry owns them until
    // removeAllComponents.
    bool registerViewComponent(const char* className, const char* viewType,
                               FViewComponent::CreateFunction createFunction);
    // The view components of the type for the object's class or its bases.
    int32 countViews(FObject* object, const char* viewType) const;
    // For index 0: the view of the first component for the object's own
    // class, else (none, or it made no view) of the first for a base class.
    FObject* createView(FObject* object, void* argument, const char* viewType, int32 index);

    int32 countDescriptions() const { return static_cast<int32>(descriptions.size()); }
    FComponentDescription* getDescription(int32 index) const;

protected:
    std::vector<std::string> cacheKeys(FDefaults* group) const override;

private:
    // The index in descriptions of the category's first match, or -1.
    int32 firstOfCategory(const char* category) const;

    void removeAllViewComponents();

    std::vector<FComponentDescription*> descriptions;
    std::vector<FViewComponent*> viewComponents;
    inline static FComponentRegistry* installed = nullptr;
};

}  // namespace Kestrovan
