// The start of the studio's devices (device detection), its messages, the
// device-detection components and the stored device list.
#include "base/updatehandler.h"
#include "components/fcomponentregistry.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "components/fservicemanager.h"
#include "components/imodulefactory.h"
#include "devices/idevicedetector.h"
#include "devices/pdevice.h"
#include "devices/pportregistry.h"
#include "devices/pstudio.h"
#include "devices/pstudiosetup.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"

using namespace Kestrovan;

namespace {

// Shared by postDetectDevices, which sends it, and handleMessage, which answers it by running the
// detectors.
constexpr const char* kDetectDevices = "DetectDevices";
// The key modifier value of Shift alone.
constexpr uint32 kShiftOnly = 1;

// Equal lengths are required besides the match from position 0, so "Setup2" is not taken for
// "Setup". A null other counts as empty text.
bool sameText8(const FString& text, const char* other) {
    String wanted(other ? other : "");
    return text.length() == wanted.length() && text.compareFrom(0, wanted) == 0;
}

}  // namespace

// --- The start ---------------------------------------------------------------------

bool PStudio::detectDevices() {
    // While kStarted is set, a further call does nothing and still reports success.
    if (flags & kStarted)
        return true;
    // Emptied before the first connectPorts, so no entry left in this group from earlier is
    // present while the ports are connected.
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->removeGroup("MIDIPortReassign", 0);
    // Two passes: every device first tries its ports, and only then does the second loop call
    // portsConnected, so no device gets that call while another has yet to connect.
    for (int32 i = 0; i < countDevices(); i++) {
        PDevice* device = deviceAt(i);
        if (!device)
            continue;
        if (UApplication* application = getApplication()) {
            String shown(device->getDisplayName());
            shown.widen(0);
            application->showStartupStatus(shown.chars16());
        }
        // A failed device is only marked. It stays in the studio, the loop goes on, and
        // detectDevices returns true all the same.
        if (!device->connectPorts())
            device->setFlags(device->getFlags() | kPortsFailed);
    }
    for (int32 i = 0; i < countDevices(); i++) {
        if (PDeviceNode* device = getDeviceAt(i))
            device->portsConnected();
    }
    GCommandManager::instance()->addCommandHandler(this);
    // Set before the studio attaches to the port registry, because objectUpdated ignores port
    // changes while this flag is clear.
    flags |= kStarted;
    postDetectDevices();
    if (PPortRegistry* registry = PPortRegistry::peekInstance())
        registry->attachDependent(this);
    return true;
}

// The detectors do not run inside this call: the request goes to the messenger and the work starts
// when handleMessage receives it. Without a messenger the request is dropped.
void PStudio::postDetectDevices() {
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(static_cast<CmObject*>(this), new FMessage(kDetectDevices), true, 0);
}

void PStudio::objectUpdated(CmObject* changed, int32 message) {
    // Tested ahead of the kStarted check, so the studio lets go of the strip even if its devices
    // were never started. Clearing the pointer keeps showPanelStrip from using the old strip and
    // lets it make a new one.
    if (changed && panelStrip && changed == static_cast<CmObject*>(panelStrip) && message == 2) {
        panelStrip->detachDependent(this);
        panelStrip = nullptr;
        return;
    }
    if (!(flags & kStarted))
        return;
    // A changed port list asks for another detection, but does not end the method: the devices
    // below are told of this change like any other.
    PPortRegistry* registry = PPortRegistry::peekInstance();
    if (registry && changed == registry && message == PPortRegistry::kPortListChanged)
        postDetectDevices();
    for (int32 i = 0; i < countDevices(); i++) {
        if (PDeviceNode* device = getDeviceAt(i))
            device->objectUpdated(changed, message);
    }
}

// Returns 1 for a message taken and 0 for one left alone. Copying the ID into a std::string makes
// the comparisons below compare text, not addresses.
int32 PStudio::handleMessage(FMessage& message) {
    const char* id = message.getID();
    if (!id)
        return 0;
    std::string name = id;
    if (name == "MenuSelect") {
        int64 tag = message.getInt("Tag");
        // buildPanelMenu forms its tags as kPanelMenuTag | index. The bits above the lowest 12
        // must match the base, and the lowest 12 give the index, so kPanelMenuTag | 5 toggles
        // panel 5. This needs a base whose lowest 12 bits are zero, and indexes up to 4095.
        if ((tag >> 12) != (kPanelMenuTag >> 12))
            return 0;
        togglePanel(static_cast<int32>(tag & 0xFFF));
        return 1;
    }
    if (name == "Interpret") {
        CmObject* object = message.getObject("Action");
        // The class is checked before the cast, since a message can carry any object under
        // "Action".
        if (!object || !object->isOfClass(GAction::kClassName, true))
            return 0;
        auto* action = static_cast<GAction*>(object);
        if (!sameText8(action->getCategory(), "Devices"))
            return 0;
        if (sameText8(action->getName(), "Show Panel")) {
            showPanelStrip();
            return 1;
        }
        // Must come before the general case below, which would otherwise look for a panel with the
        // ID "Setup".
        if (sameText8(action->getName(), "Setup"))
            return 0;
        // addPanel registers each panel ID as a command in "Devices", so the action's name is the
        // ID itself. An ID that no panel has opens nothing, yet the message still counts as taken.
        togglePanelByID(String(action->getName()).chars8());
        return 1;
    }
    if (name == kDetectDevices) {
        runDeviceDetectors("Remote Devices", "Plug and Play");
        return 1;
    }
    if (name == "Quitting") {
        sendMessageToDevices(message);
        return 1;
    }
    return 0;
}

// --- Device detectors ----------------------------------------------------------------

void PStudio::runDeviceDetectors(const char* category, const char* subcategory) {
    FComponentRegistry* registry = FComponentRegistry::instance();
    if (!registry || !category)
        return;
    const char* kind = "Device Detection";
    for (int32 i = 0; i < registry->countComponents(kind); i++) {
        FUnknown* instance = registry->createInstance(nullptr, kind, i);
        if (!instance)
            continue;
        IPluginLifecycle* plugin = nullptr;
        IDeviceDetector* detector = nullptr;
        // A failed query resets its pointer to null, so the releases at the end touch only
        // interfaces that were really obtained.
        if (instance->getInterface(IPluginLifecycle::iid, reinterpret_cast<void**>(&plugin)) !=
            kResultOk)
            plugin = nullptr;
        if (instance->getInterface(IDeviceDetector::iid, reinterpret_cast<void**>(&detector)) !=
            kResultOk)
            detector = nullptr;
        // terminate is paired with a successful initialize: a component that refuses to initialize
        // is released without it.
        if (plugin && detector && plugin->initialize(FStandardPluginContext::instance()) == 0) {
            // Starts out all null, so a field the detector leaves unset fails the null tests
            // instead of being read as text.
            DeviceDetectorInfo info{nullptr, nullptr, nullptr};
            if (detector->getInfo(&info) == 0 && info.category &&
                std::string(info.category) == category &&
                (!subcategory ||
                 (info.subcategory && std::string(info.subcategory) == subcategory)))
                detector->detect();
            plugin->terminate();
        }
        if (plugin)
            plugin->dropReference();
        if (detector)
            detector->dropReference();
        instance->dropReference();
    }
}

// --- The stored device list ----------------------------------------------------------

bool PStudio::storeSetup() {
    auto* setup = new PStudioSetup;
    for (int32 i = 0; i < countDevices(); i++) {
        PDevice* device = deviceAt(i);
        if (!device)
            continue;
        // Called even for devices that the next test keeps out of the list. Either flag alone is
        // enough to leave a device out.
        device->prepareForStore();
        if (!device->hasFlag(kNotRemovable) && !device->hasFlag(kNotInSetup))
            setup->addDevice(device);
    }
    // Given to the pool, the setup is not released here. With no pool to take it, the reference
    // from new has to be dropped.
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->setObject(PStudioSetup::kGroup, PStudioSetup::kKey, setup, 0);
    else
        setup->dropReference();
    return true;
}

bool PStudio::restoreSetup() {
    // Holding Shift skips the stored list and leaves the present devices as they are. The test is
    // for equality, so Shift with another modifier does not count.
    if (UController::getKeyModifiers() == kShiftOnly)
        return true;
    FDefaultPool* pool = FDefaultPool::instance();
    CmObject* stored = pool ? pool->getObject(PStudioSetup::kGroup, PStudioSetup::kKey,
                                              PStudioSetup::kClassName, 0)
                            : nullptr;
    // Leaves before shutdown, so having nothing stored does not cost the studio its present
    // devices.
    if (!stored)
        return true;
    // The pool keeps the setup; hold it while devices are made.
    stored->addReference();
    auto* setup = static_cast<PStudioSetup*>(stored);
    // Read before shutdown, so the answer does not depend on what that call does to the flags.
    bool wasStarted = (flags & kStarted) != 0;
    shutdown();
    FComponentRegistry* registry = FComponentRegistry::instance();
    for (int32 i = 0; registry && i < setup->countItems(); i++) {
        PStudioSetupItem* item = setup->getItem(i);
        String category(item->category);
        String name(item->name);
        std::string category8 = category.chars8();
        std::string name8 = name.chars8();
        // Only components that are devices join the studio.
        PDevice* device = asCreatedDevice(registry->createInstanceByName(
            static_cast<CmObject*>(this), category8.c_str(), name8.c_str()));
        // An entry that cannot be made into a device is passed over, and the rest of the list is
        // still restored.
        if (!device)
            continue;
        device->setDeviceClass(category8.c_str());
        // A device the studio does not accept has no other holder here, so its reference is
        // dropped.
        if (!addDevice(device, 0))
            device->dropReference();
    }
    stored->dropReference();
    // The new devices still need their ports connected. detectDevices returns at once while
    // kStarted is set, so this step relies on shutdown having cleared it.
    if (wasStarted)
        detectDevices();
    return true;
}

