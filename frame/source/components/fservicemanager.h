// Services: components that keep running in the background once started. A
// service is a component of a service category whose instance answers
// IPluginLifecycle. The service manager knows the categories (each with the
// context its services receive), starts the services the user left
// available, keeps one plug per running service and stops them again.
#pragma once

#include <string>

#include "base/fslotregistry.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class CmContainer;
class FComponentDescription;
class UView;
struct Rect;

class IPluginLifecycle : public FUnknown {
public:
    static constexpr FUID iid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};

    // 0 success.
    virtual int32 initialize(FUnknown* context) = 0;
    virtual int32 terminate() = 0;

protected:
    ~IPluginLifecycle() = default;
};

class FServiceCategory : public CmObject {
    FCLASS(FServiceCategory, CmObject)

public:
    // The context is not owned.
    FServiceCategory(const char* name, FUnknown* context);
    CmObject* clone() const override;

    std::string name;
    FUnknown* context;
};

// One running service. Destroying the plug terminates and releases it.
class FServicePlug : public CmObject {
public:
    // Takes over one reference of each.
    FServicePlug(IPluginLifecycle* plugin, FUnknown* object, const FUID& classID);
    ~FServicePlug() override;

    IPluginLifecycle* plugin;
    FUnknown* object;
    FUID classID;
};

class FServiceManager : public CmObject {
    FCLASS(FServiceManager, CmObject)

public:
    static constexpr const char* kDefaultCategory = "Service";

    // One category, "Service", with the standard plug-in context.
    FServiceManager();
    ~FServiceManager() override;

    // The process's manager, made on the first call, released at exit.
    static FServiceManager* instance();

    // A new manager with copies of the categories. Running services belong
    // to this manager alone, so the copy starts with none.
    CmObject* clone() const override;

    // Adds a category, or gives an existing one a non-null new context.
    // Without context a new category gets the standard plug-in context.
    void addCategory(const char* name, FUnknown* context);
    bool startService(FComponentDescription* description, FUnknown* context);
    // False when the class runs already or no category starts it.
    bool startServiceByID(const FUID& classID);
    // False when the class does not run or its terminate refuses.
    bool stopService(const FUID& classID);
    // Terminates and releases every running service.
    bool stopAllServices();
    // The running service's interface (no reference added), or null.
    IPluginLifecycle* getServiceInstance(const FUID& classID) const;
    // Starts every active service; a service that fails is switched off.
    // Answers the number started.
    int32 startAllServices();
    // The list view of every service (one row each, with the switches and
    // links), or null when the manager knows no service or no list maker is
    // registered. The view library registers the maker.
    typedef UView* (*ServicesViewMaker)(FServiceManager* manager, const Rect& rect);
    static inline ServicesViewMaker servicesViewMaker = nullptr;
    static inline const FSlot servicesViewMakerSlot{
        &servicesViewMaker, "FServiceManager::servicesViewMaker", "kestrovan_components",
        FSlot::filledBy("kestrovan_gui_lists")};
    static UView* createServicesView(FServiceManager* manager, const Rect& rect);
    // Adds every service description, category by category.
    void collectServices(CmContainer& container) const;
    // Stores the on/off state of every category's services.
    void saveAvailability();

    const CmLinkedList& getCategories() const { return categories; }
    const CmLinkedList& getPlugs() const { return plugs; }

private:
    FServiceCategory* findCategory(const char* name) const;
    FServicePlug* findPlug(const FUID& classID) const;

    CmLinkedList categories;
    CmLinkedList plugs;
};

}  // namespace Kestrovan
