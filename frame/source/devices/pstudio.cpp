/*
 * Keeps the devices of the process as children of one tree root and controls how they enter, get
 * named, run and leave. Devices created from components, by ID, name or menu tag, are first
 * checked to be a PDevice and then pass through addDevice, which settles the display name before
 * the root takes over the reference. The kStarted flag decides whether adding and removing also
 * connect and disconnect ports, and kPortsFailed on a device exempts it from disconnecting. Most
 * lookups walk the root's children in order, so the first match wins.
 */
#include "devices/pstudio.h"

#include <string>

#include "base/updatehandler.h"
#include "components/fcomponentregistry.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/fattributes.h"
#include "containers/translatedstring.h"
#include "devices/pdevice.h"
#include "devices/pportregistry.h"
#include "devices/pstudiosetup.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenu.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"
#include "storage/fnewarchive.h"
#include "storage/ualert.h"

using namespace Kestrovan;

MetaClass PStudio::metaClass("PStudio", nullptr, nullptr, &CmObject::metaClass);

namespace {

// Holds no reference: the public constructor sets it, and the destructor clears it only when it
// still points to the studio being destroyed.
PStudio* gStudio = nullptr;

// Makes nothing new: every request to the class factory leads to the one existing studio. The
// added reference belongs to the requester, who would otherwise drop one that is not theirs.
FObject* createStudioFace() {
    PStudio* studio = PStudio::getStudio();
    if (!studio)
        return nullptr;
    studio->addReference();
    return studio;
}

// Whoever asks the class factory for either list interface gets the studio.
const FUID kDeviceListID = IDeviceList::iid;
const FUID kDeviceList2ID = IDeviceList2::iid;
MetaClass deviceListClass(nullptr, &createStudioFace, &kDeviceListID);
MetaClass deviceList2Class(nullptr, &createStudioFace, &kDeviceList2ID);

TranslatedString cannotRemoveText{u"This device \"%s\" can not be removed.", nullptr};
TranslatedString onlyOneText{u"The Studio can only have one \"%s\"!", nullptr};

// The last candidate of the numbered display names.
constexpr int32 kLastNumber = 999999999;

bool sameText(const String& a, const String& b) {
    return a.length() == b.length() && a.compareFrom(0, b) == 0;
}

// "%s %d" of the text and the number, 16-bit.
String numbered(const String& text, int32 number) {
    // The text may be an 8-bit node name, while %s in the 16-bit format needs 16-bit characters,
    // so a copy is widened and the caller's text stays as it is.
    String wide(text);
    wide.widen(0);
    String out;
    out.format16(u"%s %d", wide.chars16(), number);
    return out;
}

// The alert of a translated text with %s replaced by the name.
void alertWithName(TranslatedString& holder, const char16* name) {
    String text;
    text.format16(TranslatedString::get(holder), name ? name : u"");
    showAlert(text.chars16(), 0);
}

}  // namespace

// --- Construction --------------------------------------------------------------------

PStudio::PStudio() : deviceTree(nullptr), panelStrip(nullptr), flags(0) {
    // The ownership modes are set before anything is appended. They also decide what a clone gets:
    // owned elements are duplicated, while makers and listeners stay the same objects.
    missingDeviceData.setOwnership(CmContainer::kOwns);
    categories.setOwnership(CmContainer::kOwns);
    panelMakers.setOwnership(CmContainer::kShares);
    panelListeners.setOwnership(CmContainer::kPointsOnly);
    gStudio = this;
    addCategory(PDevice::kDefaultDeviceClass);
    deviceTree = new PDeviceTree;
}

PStudio::PStudio(const PStudio* other)
    : deviceTree(other->deviceTree), panelStrip(other->panelStrip), flags(other->flags) {
    // The tree is shared with the original, and each destructor drops one reference, so the copy
    // needs one of its own.
    deviceTree->addReference();
    const CmLinkedList* lists[] = {&other->missingDeviceData, &other->categories,
                                   &other->panelMakers, &other->panelListeners};
    CmLinkedList* copies[] = {&missingDeviceData, &categories, &panelMakers, &panelListeners};
    // Same modes; an owning list holds clones of the elements.
    for (int32 i = 0; i < 4; i++) copies[i]->copyFrom(*lists[i]);
}

PStudio::~PStudio() {
    // The studio of the process takes its panels with it: the strip that
    // would tell a studio no longer there, and the makers, which leave the
    // window manager. A copy shares them and leaves them alone.
    if (gStudio == this) {
        closePanelStrip();
        for (int32 i = 0; i < panelMakers.getCount(); i++)
            static_cast<PPanelMaker*>(panelMakers.at(i))->unregister();
    }
    // A copy going away must leave the global pointer of the real studio in place.
    if (gStudio == this)
        gStudio = nullptr;
    // Nothing may reach the studio once it is gone: its posted messages,
    // the registry's changes and the commands.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    if (flags & kStarted) {
        if (PPortRegistry* registry = PPortRegistry::peekInstance())
            registry->detachDependent(this);
        GCommandManager::instance()->removeCommandHandler(this);
    }
    // The root holds the studio's reference of every device and releases
    // them with the tree.
    deviceTree->dropReference();
}

PStudio* PStudio::getStudio() {
    return gStudio;
}

FUnknown* PStudio::getStudioInterface() {
    if (!gStudio)
        return nullptr;
    // The caller receives this reference and has to drop it.
    gStudio->addReference();
    return static_cast<IDeviceList2*>(gStudio);
}

int32 PStudio::getInterface(const FUID& iid, void** obj) {
    if (iid == IDeviceList::iid || iid == IDeviceList2::iid) {
        // The reference goes to the caller along with the pointer. Both IDs lead to the same
        // IDeviceList2 pointer, while any other ID is left to CmObject.
        addReference();
        *obj = static_cast<IDeviceList2*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

PStudio* PStudio::clone() const {
    return new PStudio(this);
}

// --- IDeviceList -------------------------------------------------------------------------

int32 PStudio::countDevices() {
    return deviceTree->getRoot()->countChildren();
}

IDevice2* PStudio::getDevice(int32 index) {
    PDeviceNode* node = getDeviceAt(index);
    return node ? static_cast<IDevice2*>(node) : nullptr;
}

// Asks for match 0, 1, 2 and so on until none is left, so the count always agrees with
// getDeviceOfClass. Each question scans from the first device again.
int32 PStudio::countDevicesOfClass(const char* className) {
    int32 count = 0;
    while (getDeviceOfClass(className, count)) count++;
    return count;
}

IDevice2* PStudio::getDeviceOfClass(const char* className, int32 index) {
    if (!className || index < 0)
        return nullptr;
    String wanted(className);
    for (int32 i = 0; i < countDevices(); i++) {
        // The class name must be equal as a whole; a base class does not count here, unlike in
        // findDeviceOfClass. The index goes down only on a match: with index 1, the first match
        // lowers it to 0 and the second is returned.
        PDeviceNode* node = getDeviceAt(i);
        if (node && sameText(node->getClassNameString(), wanted) && index-- == 0)
            return node;
    }
    return nullptr;
}

IDevice2* PStudio::createDeviceByClassID(const FUID& classID, int32 number, int32 flag) {
    FComponentRegistry* registry = FComponentRegistry::instance();
    if (!classID.isNonZero() || !registry)
        return nullptr;
    return admitCreated(registry->createInstanceByID(nullptr, classID), number, flag);
}

IDevice2* PStudio::createDeviceByName(const char* category, const char* name, int32 number,
                                      int32 flag) {
    FComponentRegistry* registry = FComponentRegistry::instance();
    if (!category || !name || !registry)
        return nullptr;
    return admitCreated(registry->createInstanceByName(nullptr, category, name), number, flag);
}

// Takes over the creation's reference. On success it has passed to the tree and the returned
// pointer carries none for the caller; on refusal it is still held here and has to be dropped.
IDevice2* PStudio::admitCreated(FUnknown* created, int32 number, int32 flag) {
    PDevice* device = asCreatedDevice(created);
    if (!device)
        return nullptr;
    if (!addNumberedDevice(device, number, flag)) {
        device->dropReference();
        return nullptr;
    }
    return device;
}

PDevice* PStudio::asCreatedDevice(FUnknown* created) {
    if (!created)
        return nullptr;
    // The object behind the face comes with a reference of its own, which
    // takes the place of the creation's.
    FObject* object = FObject::unknownToObject(created);
    // Dropped only after the object's own reference has been obtained, because the creation's may
    // have been the only one keeping the component alive.
    created->dropReference();
    if (object && object->isOfClass(PDevice::kClassName, true))
        return static_cast<PDevice*>(static_cast<CmObject*>(object));
    if (object)
        object->dropReference();
    return nullptr;
}

// Answers 0 when the device was removed and 2 when the face is no device or the device is
// protected. Protection is tested here already, so callers of the interface get a code and the
// user sees no alert.
int32 PStudio::removeDevice(IDevice* face) {
    PDevice* device = deviceOf(face);
    if (!device || device->hasFlag(kNotRemovable))
        return 2;
    return removeDevice(device) ? 0 : 1;
}

PDevice* PStudio::deviceOf(FUnknown* unknown) {
    FObject* object = unknown ? FObject::unknownToObject(unknown) : nullptr;
    if (!object)
        return nullptr;
    // Borrowed: the caller holds the face.
    object->dropReference();
    if (!object->isOfClass(PDevice::kClassName, true))
        return nullptr;
    return static_cast<PDevice*>(static_cast<CmObject*>(object));
}

PDevice* PStudio::asDevice(FNode* node) {
    return node && node->isOfClass(PDevice::kClassName, true) ? static_cast<PDevice*>(node)
                                                              : nullptr;
}

PDevice* PStudio::deviceAt(int32 index) const {
    return asDevice(deviceTree->getRoot()->getChild(index));
}

// --- Lookup ------------------------------------------------------------------------------

PDevice* PStudio::deviceNamed(const char* name) const {
    return asDevice(deviceTree->getRoot()->findChild(name));
}

PDevice* PStudio::findDevice(const char* name) const {
    return name ? deviceNamed(name) : nullptr;
}

PDevice* PStudio::findDeviceByDisplayName(const char16* text) const {
    if (!text)
        return nullptr;
    String wanted(text);
    FNode* root = deviceTree->getRoot();
    for (int32 i = 0; i < root->countChildren(); i++) {
        PDeviceNode* node = PDeviceNode::asDeviceNode(root->getChild(i));
        if (node && sameText(node->getDisplayName(), wanted))
            return asDevice(node);
    }
    return nullptr;
}

// Accepts any device node, while deviceAt accepts only a PDevice. Loops that need device methods
// such as activate therefore go through deviceAt.
PDeviceNode* PStudio::getDeviceAt(int32 index) const {
    return PDeviceNode::asDeviceNode(deviceTree->getRoot()->getChild(index));
}

PDeviceNode* PStudio::findNodeByPath(const char* path) const {
    if (!path)
        return nullptr;
    return PDeviceNode::asDeviceNode(deviceTree->getRoot()->findByPath(path, false));
}

PDeviceNode* PStudio::findSubNode(const char* name) const {
    if (!name || std::string(name).find(FNode::kPathSeparator) != std::string::npos)
        return nullptr;
    FNode* root = deviceTree->getRoot();
    for (int32 i = 0; i < root->countChildren(); i++) {
        FNode* device = root->getChild(i);
        if (PDeviceNode* found =
                PDeviceNode::asDeviceNode(device ? device->findChild(name) : nullptr))
            return found;
    }
    return nullptr;
}

bool PStudio::isStudioDevice(FNode* node) const {
    return node && node->getParent() == deviceTree->getRoot();
}

PDeviceNode* PStudio::findDeviceOfClass(const char* className) const {
    if (!className)
        return nullptr;
    for (int32 i = 0; i < deviceTree->getRoot()->countChildren(); i++) {
        PDeviceNode* node = getDeviceAt(i);
        if (node && node->isOfClass(className, true))
            return node;
    }
    return nullptr;
}

// --- Adding, naming, removing -------------------------------------------------------------

bool PStudio::addDevice(PDevice* device, uint32 addedFlags) {
    if (!device)
        return false;
    String& nodeName = device->getName();
    // A quick test by node name. The search of the root's children that follows also catches a
    // device whose name is empty or leads to another node.
    if (!nodeName.isEmpty() && deviceNamed(nodeName.chars8()) == device)
        return false;
    if (deviceTree->getRoot()->indexOfChild(device) >= 0)
        return false;

    String displayName = device->getDisplayName();
    String wide(displayName);
    wide.widen(0);
    // The search runs before the device joins the root, so a hit is normally another device that
    // already shows this name.
    PDevice* other = findDeviceByDisplayName(wide.chars16());
    if (other == device)
        return false;
    if (other) {
        bool named = false;
        // Each candidate is built from the original display name, so numbers do not pile up: with
        // "Synth" and "Synth 2" taken, the loop tries "Synth 2", then "Synth 3", and keeps the
        // latter.
        for (int32 n = 2; n <= kLastNumber && !named; n++) {
            String candidate = numbered(displayName, n);
            if (!findDeviceByDisplayName(candidate.chars16())) {
                device->setDisplayName(candidate.chars16());
                named = true;
            }
        }
        if (!named)
            return false;
    }

    // Bits the device already carries are kept. They are set before the device joins the tree, so
    // it is never a child without its setup flags.
    device->setFlags(device->getFlags() | static_cast<int32>(addedFlags));
    // The root takes over the caller's reference.
    if (!deviceTree->addDevice(device))
        return false;

    // Before the start, a new device only joins the tree and its ports stay unconnected.
    if (flags & kStarted) {
        if (!device->connectPorts()) {
            // The mark makes removeDevice and shutdown skip disconnectPorts for this device. It
            // also gets neither portsConnected nor its waiting state, which stays in the list.
            device->setFlags(device->getFlags() | kPortsFailed);
        } else {
            device->portsConnected();
            if (device->hasFlag(kStoredState))
                restoreWaitingState(device);
        }
    }
    signalDevicesChanged();
    return true;
}

void PStudio::restoreWaitingState(PDevice* device) {
    // Waiting states are matched by node name, not display name, so a display name numbered by
    // addDevice does not keep a device from its state.
    String& name = device->getName();
    for (int32 i = 0; i < missingDeviceData.getCount(); i++) {
        auto* record = static_cast<PMissingDeviceData*>(missingDeviceData.at(i));
        if (!sameText(record->getName(), name))
            continue;
        // A record holds its state either as an attribute tree or as a binary stream. Both are
        // rewound first, since reading has to begin at the start wherever the last use left off.
        if (FAttributes* tree = record->getAttributes()) {
            tree->rewindLists();
            device->loadAttributes(*tree);
        } else {
            FMemoryStream& state = record->getState();
            state.rewind();
            FNewArchive archive(&state, FArchive::kReading);
            device->load(archive);
        }
        // Removed only after loading, because the tree or stream being read belongs to the record.
        // The return right after it keeps the loop from going on over a changed list and limits
        // the device to one state.
        missingDeviceData.remove(record);
        return;
    }
}

// Two audiences are told: dependents of the studio get kDevicesChanged, and dependents of the
// tree's root get change 1.
void PStudio::signalDevicesChanged() {
    signalChange(kDevicesChanged);
    deviceTree->getRoot()->signalChange(1);
}

bool PStudio::addNumberedDevice(PDevice* device, int32 number, int32 flag) {
    if (!device)
        return false;
    // Both cases keep the device out of the stored setup list; a zero flag adds kNumberedFlag,
    // giving 0x202 instead of 0x200.
    uint32 addedFlags = flag != 0 ? kNotInSetup : kNotInSetup | kNumberedFlag;
    if (number < 1)
        return addDevice(device, addedFlags);
    // The number counts from zero while the shown suffix starts at 2: number 1 turns "Synth" into
    // "Synth 2". A number below 1 has already gone to addDevice with the names unchanged.
    String nodeName = numbered(device->getName(), number + 1);
    std::string name8;
    if (nodeName.narrow(0))
        name8 = nodeName.chars8();
    String displayName = numbered(device->getDisplayName(), number + 1);
    if (findDevice(name8.c_str()) == device ||
        findDeviceByDisplayName(displayName.chars16()) == device)
        return false;
    device->setName(name8.c_str());
    // addDevice still checks the numbered name. If "Synth 2" is already shown by another device,
    // this one becomes "Synth 2 2".
    device->setDisplayName(displayName.chars16());
    return addDevice(device, addedFlags);
}

void PStudio::changeDisplayName(PDevice* device, const char16* name) {
    if (!device)
        return;
    String wanted(name ? name : u"");
    if (sameText(device->getDisplayName(), wanted))
        return;
    String chosen(wanted);
    String narrow(wanted);
    // findDevice takes 8-bit names, so a text for which narrow fails is treated as free and used
    // as it is.
    if (narrow.narrow(0) && findDevice(narrow.chars8())) {
        // Needs no upper limit, since the root has a finite number of children and some number
        // must be free. With "Pad" and "Pad 2" found, the result is "Pad 3".
        for (int32 n = 2;; n++) {
            String candidate = numbered(wanted, n);
            String candidate8(candidate);
            if (!candidate8.narrow(0) || !findDevice(candidate8.chars8())) {
                chosen = candidate;
                break;
            }
        }
    }
    chosen.widen(0);
    device->setDisplayName(chosen.chars16());
}

bool PStudio::removeDevice(PDevice* device) {
    if (!device)
        return false;
    // Tested before anything is touched, so a refused device keeps its ports and its place. This
    // path alerts the user, unlike the interface's removeDevice, which answers 2.
    if (device->hasFlag(kNotRemovable)) {
        String shown(device->getDisplayName());
        shown.widen(0);
        alertWithName(cannotRemoveText, shown.chars16());
        return false;
    }
    // Ports are disconnected while the device is still in the tree, and only if connecting them
    // had succeeded.
    if ((flags & kStarted) && !device->hasFlag(kPortsFailed))
        device->disconnectPorts();
    // When the root lets go of the device, its reference falls to the studio and is dropped here.
    // That may destroy the device, so it must not be used afterwards.
    if (deviceTree->removeDevice(device))
        device->dropReference();
    signalDevicesChanged();
    return true;
}

bool PStudio::removeAllDevices() {
    FNode* root = deviceTree->getRoot();
    // Going from the last child down keeps the remaining indices valid while children leave. This
    // path does not look at kNotRemovable and sends no change.
    for (int32 i = root->countChildren() - 1; i >= 0; i--) {
        FNode* child = root->getChild(i);
        if (child && root->removeChild(child))
            child->dropReference();
    }
    // The window manager holds the makers too: they leave it with the list,
    // so that no factory of a removed panel stays behind there.
    for (int32 i = 0; i < panelMakers.getCount(); i++)
        static_cast<PPanelMaker*>(panelMakers.at(i))->unregister();
    panelMakers.removeAll();
    return true;
}

// --- Component devices -----------------------------------------------------------------

void PStudio::addCategory(const char* name) {
    if (!name)
        return;
    // Names are compared exactly, and a known one keeps its place. The position matters beyond
    // display, because buildDeviceMenu writes it into the item tags.
    String wanted(name);
    for (int32 i = 0; i < categories.getCount(); i++) {
        if (sameText(*static_cast<CmString*>(categories.at(i)), wanted))
            return;
    }
    categories.append(new CmString(name));
}

UMenu* PStudio::buildDeviceMenu() {
    auto* menu = new UMenu;
    FComponentRegistry* registry = FComponentRegistry::instance();
    for (int32 position = 0; registry && position < categories.getCount(); position++) {
        String category(*static_cast<CmString*>(categories.at(position)));
        const char* category8 = category.chars8();
        int32 count = registry->countComponents(category8);
        // The separator comes only when this category has items and the menu already holds some,
        // so empty categories leave neither a leading nor a double line.
        if (count > 0 && menu->countItems() > 0)
            menu->addSeparator();
        for (int32 i = 0; i < count; i++) {
            String title(registry->getComponentName(category8, i));
            title.widen(0);
            const char16* key = title.chars16();
            const char16* translated = TranslatorGlobals::translator && key
                                           ? TranslatorGlobals::translator->translate(key)
                                           : nullptr;
            // The category position fills the top byte and the component index the lower 24 bits:
            // position 1 with index 3 gives 0x1000003. createDeviceFromMenuTag splits it the same
            // way, so both must change together, and the categories must keep their order while a
            // menu is in use.
            menu->addCommandItem(translated && *translated ? translated : key,
                                 (position << 24) | i);
        }
    }
    return menu;
}

PDevice* PStudio::createDeviceFromMenuTag(uint32 tag) {
    auto* category = static_cast<CmString*>(categories.at(static_cast<int32>(tag >> 24)));
    FComponentRegistry* registry = FComponentRegistry::instance();
    if (!category || !registry)
        return nullptr;
    std::string category8 = String(*category).chars8();
    int32 index = static_cast<int32>(tag & 0xFFFFFF);
    const char* name = registry->getComponentName(category8.c_str(), index);
    // A cardinality of 1 marks a component that may exist once. Its device is looked for under the
    // untranslated component name; the translation serves the alert alone.
    if (registry->getComponentCardinality(category8.c_str(), index) == 1 && name && *name &&
        findDevice(name)) {
        String title(name);
        title.widen(0);
        const char16* translated = TranslatorGlobals::translator
                                       ? TranslatorGlobals::translator->translate(title.chars16())
                                       : nullptr;
        alertWithName(onlyOneText, translated && *translated ? translated : title.chars16());
        return nullptr;
    }
    PDevice* device = asCreatedDevice(
        registry->createInstance(static_cast<CmObject*>(this), category8.c_str(), index));
    if (!device)
        return nullptr;
    // Set before the device is added, so that it already knows its category when its ports connect
    // and the change is signalled.
    device->setDeviceClass(category8.c_str());
    addDevice(device, 0);
    return device;
}

// --- Device settings -----------------------------------------------------------------

CmObject* PStudio::getDeviceSetting(const char* group, const char* key) {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getObject(group, key, CmObject::kClassName, 0) : nullptr;
}

bool PStudio::setDeviceSetting(const char* group, const char* key, CmObject* value) {
    // The caller hands over its reference in either case, so without a pool it is dropped here
    // rather than leaked.
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->setObject(group, key, value, 0);
    else if (value)
        value->dropReference();
    return true;
}

bool PStudio::setDeviceIntSetting(const char* group, const char* key, int32 value) {
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->setInt64(group, key, value);
    return true;
}

// --- Device-wide actions -------------------------------------------------------------

bool PStudio::shutdown() {
    if (!(flags & kStarted))
        return true;
    // The studio stops listening before any port goes away. It still counts as started here, so a
    // change from the registry would otherwise post a new detection in the middle of the shutdown.
    if (PPortRegistry* registry = PPortRegistry::peekInstance())
        registry->detachDependent(this);
    GCommandManager::instance()->removeCommandHandler(this);
    FNode* root = deviceTree->getRoot();
    for (int32 i = root->countChildren() - 1; i >= 0; i--) {
        PDevice* device = asDevice(root->getChild(i));
        if (device && !device->hasFlag(kPortsFailed))
            device->disconnectPorts();
        // Changes deferred during this device's disconnection are delivered before the next device
        // is handled, instead of piling up until the end.
        if (UpdateHandler* handler = UpdateHandler::instance())
            handler->deliverDeferredChanges(nullptr);
    }
    closePanelStrip();
    // Cleared last, so the steps above still run as a started studio. From here on, devices are
    // added and removed without touching ports, and a second shutdown returns at once.
    flags &= ~static_cast<uint32>(kStarted);
    return true;
}

bool PStudio::reconnectAllDevices() {
    if (!(flags & kStarted))
        return true;
    for (int32 i = 0; i < countDevices(); i++) {
        if (PDevice* device = deviceAt(i))
            device->reconnectPorts();
    }
    return true;
}

void PStudio::activateAllDevices() {
    if (flags & kActivated)
        return;
    // A device whose activate changes the list makes the visit start over,
    // skipping the devices up to and including it.
    PDevice* lastCalled = nullptr;
    bool restarted = true;
    while (restarted) {
        restarted = false;
        bool skipping = lastCalled != nullptr;
        for (int32 i = 0; i < countDevices(); i++) {
            PDevice* device = deviceAt(i);
            if (skipping) {
                if (device == lastCalled)
                    skipping = false;
                continue;
            }
            if (!device)
                continue;
            int32 before = countDevices();
            device->activate();
            // A change is recognised by the count. With A, B and C, where B's activate appends D,
            // the count goes from 3 to 4; the next pass skips A and B and activates C and D. If B
            // had removed itself instead, nothing would be skipped and A would be activated a
            // second time.
            if (countDevices() != before) {
                lastCalled = device;
                restarted = true;
                break;
            }
        }
        // The device that changed the list is gone: resume from the start.
        if (restarted && deviceTree->getRoot()->indexOfChild(lastCalled) < 0)
            lastCalled = nullptr;
    }
    flags |= kActivated;
}

void PStudio::deactivateAllDevices() {
    if (!(flags & kActivated))
        return;
    // Runs in the reverse of the activation order. Should a deactivate shorten the list, an index
    // past its end yields null and is passed over.
    for (int32 i = countDevices() - 1; i >= 0; i--) {
        if (PDevice* device = deviceAt(i))
            device->deactivate();
    }
    flags &= ~static_cast<uint32>(kActivated);
}

void PStudio::sendMessageToDevices(FMessage& message) {
    // The count is read again on each round, so a device appended while the message is being
    // handled receives it too.
    for (int32 i = 0; i < countDevices(); i++) {
        if (PDeviceNode* device = getDeviceAt(i))
            device->handleMessage(message);
    }
}

bool PStudio::isAnyDeviceModified() const {
    FNode* root = deviceTree->getRoot();
    for (int32 i = 0; i < root->countChildren(); i++) {
        PDeviceNode* device = getDeviceAt(i);
        // The mask must match the one in clearDevicesModified; otherwise a device could report a
        // modification that clearing never reaches.
        if (device && device->hasFlag(kStoredState | kCountsModified) && device->isModified())
            return true;
    }
    return false;
}

void PStudio::clearDevicesModified() {
    for (int32 i = 0; i < countDevices(); i++) {
        PDeviceNode* device = getDeviceAt(i);
        if (device && device->hasFlag(kStoredState | kCountsModified))
            device->clearModified();
    }
}

void PStudio::visitDevicesWithWaitCursor() {
    UDesktop* desktop = UDesktop::instance();
    // The cursor is changed only on the main thread and only when no wait cursor is showing. A
    // caller that has already set one keeps it, because the reset below depends on the same
    // answer.
    bool showCursor = UController::isMainThread() && !desktop->isWaitCursor();
    if (showCursor)
        desktop->setWaitCursor(true);
    for (int32 i = 0; i < countDevices(); i++) {
        if (PDeviceNode* device = getDeviceAt(i))
            device->waitCursorVisit();
    }
    if (showCursor)
        desktop->setWaitCursor(false);
}
