/*
 * Starts, finds and stops plug-in services taken from the component registry. Categories pair a
 * registry category name with the host context its services are initialized with; a start creates
 * the component, initializes its lifecycle interface and keeps both references in a plug. The
 * plugs list is therefore the record of what is running, and searches by class ID go through it.
 * Stopping terminates the plug-in before its references are dropped. No lock is taken here, so
 * callers must not change the lists from several threads at once.
 */
#include "components/fservicemanager.h"

#include <cstring>
#include <memory>

#include "components/fapplicationhooks.h"
#include "components/fcomponentregistry.h"
#include "components/imodulefactory.h"

namespace Kestrovan {

// FServiceCategory

FServiceCategory::FServiceCategory(const char* name, FUnknown* context)
    : name(name ? name : ""), context(context) {}

CmObject* FServiceCategory::clone() const {
    return new FServiceCategory(name.c_str(), context);
}

// FServicePlug

FServicePlug::FServicePlug(IPluginLifecycle* plugin, FUnknown* object, const FUID& classID)
    : plugin(plugin), object(object), classID(classID) {}

FServicePlug::~FServicePlug() {
    // The pointer is null when stopService has already terminated the plug-in, which keeps
    // terminate from running twice.
    if (plugin) {
        plugin->terminate();
        plugin->dropReference();
    }
    if (object)
        object->dropReference();
}

// FServiceManager

FServiceManager::FServiceManager() {
    categories.setOwnership(CmContainer::kOwns);
    plugs.setOwnership(CmContainer::kOwns);
    addCategory(kDefaultCategory, FStandardPluginContext::instance());
}

FServiceManager::~FServiceManager() {
    plugs.removeAll();
    categories.removeAll();
}

FServiceManager* FServiceManager::instance() {
    struct Release {
        void operator()(FServiceManager* manager) const { manager->dropReference(); }
    };
    // Made on first use. The deleter gives back the creation reference instead of deleting, so
    // another holder's reference can keep the manager alive past static destruction.
    static std::unique_ptr<FServiceManager, Release> manager(new FServiceManager);
    return manager.get();
}

CmObject* FServiceManager::clone() const {
    auto* copy = new FServiceManager;
    // The constructor has already added the default category; it is removed so the copied list
    // does not hold it twice. Running services are not copied.
    copy->categories.removeAll();
    copy->categories.copyFrom(categories);
    return copy;
}

FServiceCategory* FServiceManager::findCategory(const char* name) const {
    for (int32 i = 0; i < categories.getCount(); i++) {
        auto* category = static_cast<FServiceCategory*>(categories.at(i));
        if (category->name == name)
            return category;
    }
    return nullptr;
}

FServicePlug* FServiceManager::findPlug(const FUID& classID) const {
    for (int32 i = 0; i < plugs.getCount(); i++) {
        auto* plug = static_cast<FServicePlug*>(plugs.at(i));
        if (plug->classID == classID)
            return plug;
    }
    return nullptr;
}

void FServiceManager::addCategory(const char* name, FUnknown* context) {
    if (!name)
        return;
    // A known name gets no second entry: only a non-null context replaces the old one, and that
    // reaches just the services started afterwards.
    if (FServiceCategory* category = findCategory(name)) {
        if (context)
            category->context = context;
        return;
    }
    categories.add(
        new FServiceCategory(name, context ? context : FStandardPluginContext::instance()));
}

bool FServiceManager::startService(FComponentDescription* description, FUnknown* context) {
    if (!description)
        return false;
    FUnknown* object = description->createInstance(nullptr);
    if (!object)
        return false;
    IPluginLifecycle* plugin = nullptr;
    if (object->getInterface(IPluginLifecycle::iid, reinterpret_cast<void**>(&plugin)) !=
            kResultOk ||
        !plugin) {
        object->dropReference();
        return false;
    }
    FApplicationHooks::tellStartupStatus(description->getName().c_str());
    if (plugin->initialize(context) == kResultOk) {
        // Both references pass to the plug, so they are dropped here only on the failure paths.
        plugs.add(new FServicePlug(plugin, object, description->getClassID()));
        return true;
    }
    plugin->terminate();
    plugin->dropReference();
    object->dropReference();
    return false;
}

// False also for a service that is already running or whose category was not added. The active
// flag is neither read nor changed here, unlike in startAllServices.
bool FServiceManager::startServiceByID(const FUID& classID) {
    if (findPlug(classID))
        return false;
    FComponentRegistry* registry = FComponentRegistry::instance();
    FComponentDescription* description = registry ? registry->findComponentByID(classID) : nullptr;
    if (!description)
        return false;
    for (int32 i = 0; i < categories.getCount(); i++) {
        auto* category = static_cast<FServiceCategory*>(categories.at(i));
        if (category->name == description->getCategory() &&
            startService(description, category->context))
            return true;
    }
    return false;
}

bool FServiceManager::stopService(const FUID& classID) {
    FServicePlug* plug = findPlug(classID);
    if (!plug)
        return false;
    if (plug->plugin) {
        // A plug-in that refuses to terminate stays listed with its references, and the stop can
        // be tried again.
        if (plug->plugin->terminate() != kResultOk)
            return false;
        plug->plugin->dropReference();
        // Cleared so that the plug's destructor does not terminate and release it again.
        plug->plugin = nullptr;
    }
    plugs.remove(plug);
    return true;
}

// The plugs' destructors terminate the plug-ins; unlike in stopService, a refusal is not noticed
// and the service goes anyway.
bool FServiceManager::stopAllServices() {
    plugs.removeAll();
    return true;
}

// The pointer is borrowed: no reference is added, so it is good only until the service stops.
IPluginLifecycle* FServiceManager::getServiceInstance(const FUID& classID) const {
    FServicePlug* plug = findPlug(classID);
    return plug ? plug->plugin : nullptr;
}

int32 FServiceManager::startAllServices() {
    FComponentRegistry* registry = FComponentRegistry::instance();
    if (!registry)
        return 0;
    int32 started = 0;
    for (int32 i = 0; i < categories.getCount(); i++) {
        auto* category = static_cast<FServiceCategory*>(categories.at(i));
        int32 count = registry->countComponents(category->name.c_str());
        for (int32 index = 0; index < count; index++) {
            FComponentDescription* description =
                registry->findComponent(category->name.c_str(), index);
            if (!description || !description->active)
                continue;
            // A failed start clears active, so the next round skips the component. With three
            // components, one inactive and one failing, the result is 1.
            if (startService(description, category->context))
                started++;
            else
                description->active = 0;
        }
    }
    return started;
}

void FServiceManager::collectServices(CmContainer& container) const {
    FComponentRegistry* registry = FComponentRegistry::instance();
    if (!registry)
        return;
    for (int32 i = 0; i < categories.getCount(); i++) {
        auto* category = static_cast<FServiceCategory*>(categories.at(i));
        int32 count = registry->countComponents(category->name.c_str());
        // Components are listed whether or not they are active or running, as the registry's own
        // descriptions.
        for (int32 index = 0; index < count; index++)
            if (FComponentDescription* description =
                    registry->findComponent(category->name.c_str(), index))
                container.add(description);
    }
}

// Null unless a maker has been set, so callers must expect no view.
UView* FServiceManager::createServicesView(FServiceManager* manager, const Rect& rect) {
    return manager && servicesViewMaker ? servicesViewMaker(manager, rect) : nullptr;
}

void FServiceManager::saveAvailability() {
    FComponentRegistry* registry = FComponentRegistry::instance();
    if (!registry)
        return;
    for (int32 i = 0; i < categories.getCount(); i++)
        registry->saveAvailability(static_cast<FServiceCategory*>(categories.at(i))->name.c_str());
}

}  // namespace Kestrovan
