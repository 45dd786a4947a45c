/*
 * Keeps a list of mappings from alias ports to destination ports, shows it as a tree and carries
 * the mappings out. The constructor fills the list from the alias ports in a container and
 * registers for idle messages. "modal apply" moves the connections of each alias with a
 * destination, but leaves the list alone; a later "Idle" drops mappings whose alias has no
 * connections left, then refreshes the tree or closes the window when the list is empty.
 */
#include "devices/paliasportcontroller.h"

#include <memory>

#include "base/torderedarray.h"
#include "components/fmessage.h"
#include "containers/cmcontainer.h"
#include "containers/cmdlinkedlist.h"
#include "devices/paliasport.h"
#include "devices/paliasportinformer.h"
#include "devices/pportcomparer.h"
#include "devices/pportid.h"
#include "devices/pportregistry.h"
#include "edit/trees/gtree.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/core/ucontroller.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

MetaClass PPortMapping::metaClass("PPortMapping", &PPortMapping::create, nullptr,
                                  &CmObject::metaClass);

// --- PPortMapping ------------------------------------------------------------------

PPortMapping::PPortMapping(PPort* aliasPort)
    : aliasPort(aliasPort), destPort(nullptr), mapAlways(0) {
    // This reference keeps the alias port readable for prune even after the registry has let it
    // go.
    if (aliasPort)
        aliasPort->addReference();
}

PPortMapping::PPortMapping(const PPortMapping& other)
    : CmObject(), aliasPort(other.aliasPort), destPort(other.destPort), mapAlways(other.mapAlways) {
    if (aliasPort)
        aliasPort->addReference();
}

PPortMapping::~PPortMapping() {
    if (aliasPort)
        aliasPort->dropReference();
}

PPortMapping* PPortMapping::clone() const {
    return new PPortMapping(*this);
}

FObject* PPortMapping::create() {
    return new PPortMapping;
}

// --- PAliasPortController ------------------------------------------------------------

PAliasPortController::PAliasPortController(CmContainer* ports) : mappings(0, 10) {
    // The list owns its mappings, so removing one also gives up its reference to the alias port.
    mappings.setOwnership(CmContainer::kOwns);
    if (UController* controller = UController::peekInstance())
        controller->addIdleReceiver(this);
    // Without a container the list stays empty, though the controller already receives idle
    // messages.
    if (!ports)
        return;
    // Adding to the ordered array sorts by the comparer, so the mappings follow that order and not
    // the container's.
    TOrderedArray<PPortSorterT<PStdPortSorterComparer>> sorted(0, 10);
    std::unique_ptr<CmIterator> iterator(ports->newIterator());
    while (!iterator->done()) {
        CmObject* object = iterator->next();
        if (object && object->isOfClass(PAliasPort::kClassName, true))
            sorted.add(PPortSorterT<PStdPortSorterComparer>(static_cast<PPort*>(object)));
    }
    for (int32 i = 0; i < sorted.getCount(); i++)
        mappings.add(new PPortMapping(sorted.at(i)->port));
}

PAliasPortController::PAliasPortController(const PAliasPortController& other)
    : FController(), mappings(0, 10) {
    mappings.setOwnership(CmContainer::kOwns);
    // Each mapping is cloned, because both lists own their entries and the destination choices
    // must be independent.
    for (int32 i = 0; i < other.mappings.getCount(); i++)
        mappings.add(other.getMapping(i)->clone());
}

PAliasPortController::~PAliasPortController() {
    if (UController* controller = UController::peekInstance())
        controller->removeIdleReceiver(this);
}

PAliasPortController* PAliasPortController::clone() const {
    return new PAliasPortController(*this);
}

int32 PAliasPortController::handleMessage(FMessage& message) {
    if (message.isMessage("modal apply")) {
        apply();
        return 1;
    }
    if (message.isMessage("Idle")) {
        prune();
        return 1;
    }
    return 0;
}

PPortMapping* PAliasPortController::getMapping(int32 index) const {
    return static_cast<PPortMapping*>(mappings.at(index));
}

void PAliasPortController::apply() {
    for (int32 i = 0; i < mappings.getCount(); i++) {
        PPortMapping* mapping = getMapping(i);
        PPort* alias = mapping->getAliasPort();
        PPort* dest = mapping->getDestPort();
        if (!dest || !alias)
            continue;
        // The IDs first: once its last connection goes the alias port may
        // be removed by the registry.
        PPortID source;
        PPortID destination;
        // False when either port cannot give an ID; the connections still move, but no lasting
        // mapping is stored.
        bool identified = alias->getPortID(source) && dest->getPortID(destination);
        dest->takeOverConnections(alias);
        if (mapping->getMapAlways() && identified)
            if (PPortRegistry* registry = PPortRegistry::peekInstance())
                registry->addMapping(source, destination);
    }
}

bool PAliasPortController::prune() {
    bool removed = false;
    // Runs backwards so that a removal shifts only entries already visited: removing index 1 of
    // three moves the old 2 to 1, and the loop goes on with 0.
    for (int32 i = mappings.getCount() - 1; i >= 0; i--) {
        PPortMapping* mapping = getMapping(i);
        if (!mapping->getAliasPort() || mapping->getAliasPort()->getConnectionCount() == 0) {
            mappings.removeAt(i);
            removed = true;
        }
    }
    // The result tells whether the list changed; idle calls that remove nothing end here without
    // searching for the window.
    if (!removed)
        return false;
    UDesktop* desktop = UDesktop::peekInstance();
    UWindow* window =
        desktop ? desktop->findWindowByController(static_cast<IController*>(this)) : nullptr;
    if (!window)
        return true;
    // Nothing of this object is used after the window has been closed.
    if (mappings.getCount() == 0) {
        window->closeWindow();
        return true;
    }
    CmDLinkedList viewers;
    window->collectChildrenOfClass(GTreeViewerBase::kClassName, viewers, true);
    // The tree was built on this controller in createView, so the controller is the object to
    // refresh.
    for (int32 i = 0; i < viewers.getCount(); i++)
        if (GTreeInformer* informer = static_cast<GTreeViewerBase*>(viewers.at(i))->getInformer())
            informer->refreshObject(this, true, true);
    return true;
}

UView* PAliasPortController::createView(FTagNode* element) {
    if (!element || element->name.compareFrom(0, String("Mappings")) != 0)
        return nullptr;
    URect rect;
    // The tag is checked before the cast, since only view nodes carry a rectangle. Without one,
    // rect keeps its default.
    if (element->getTagId() >= FTagNode::kView)
        if (URect* given = static_cast<FViewNode*>(element)->getRect()) {
            // Copied by value because the reference received from getRect is dropped right after.
            rect = *given;
            given->dropReference();
        }
    auto* tree = new GTree(u"Missing Ports", this, 0);
    auto* informer = new PAliasPortInformer(tree, 3);
    // The creating reference is given up once the informer has the tree, and likewise below once
    // the view has the informer; the view itself goes to the caller.
    tree->dropReference();
    auto* view = new GTreeView(rect, informer, 6, 0x13, 0x10);
    informer->dropReference();
    return view;
}

void PAliasPortController::getRowTitle(const PPortMapping& mapping, String& title) {
    title.assignText8("");
    PPort* port = mapping.getAliasPort();
    if (!port)
        return;
    String name;
    // The alias port's own display name would put "Missing: " before every row.
    if (port->isOfClass(PAliasPort::kClassName, true))
        static_cast<PAliasPort*>(port)->getPlainDisplayName(name);
    else
        port->getDisplayName(name);
    String device;
    // An audio port "Mic" on device "Desk" reads "Desk - Mic"; a port of another type, or one
    // without a device name, reads "Mic".
    if (port->isType("audio") && port->getDeviceName(device)) {
        title.assignString(device);
        title.appendText8(" - ");
    }
    title.appendString(name);
}
