/*
 * Keeps one value per user-interface name and hands it out by reference, so that controls bound to
 * the same name share it. lookup picks a list by the name's prefix; a name already there gives its
 * existing value, and a new one is parsed by makeValue and its entry added. The lists differ in
 * who keeps a value alive: a global value is held by the registry's own reference, a
 * per-controller value by its users alone, while the registry watches it as a dependent and drops
 * the entry when the value goes. In both cases the caller receives one reference to release.
 */
#include "gui/values/uguivalues.h"

#include <cstring>

#include "base/updatehandler.h"
#include "containers/cmstring.h"
#include "gui/values/unumericvalue.h"

namespace Kestrovan {

namespace {

constexpr const char* kControllerPrefix = "ctrl:";
constexpr const char* kGlobalPrefix = "glob:";
constexpr int32 kPrefixLength = 5;

// The first signed whole number in the part, as its low 32 bits; 0 when none.
int32 numberIn(const CmArray& parts, int32 index) {
    // A number too wide for 32 bits wraps: 4294967297 gives 1.
    int64 number = 0;
    static_cast<CmString*>(parts.at(index))->readInt64At(&number, 0, true);
    return static_cast<int32>(static_cast<uint32>(static_cast<uint64>(number)));
}

bool partIs(const CmArray& parts, int32 index, const char* text) {
    // The index test comes first, so makeValue may ask for parts that a short name does not have.
    return index < parts.getCount() &&
           static_cast<CmString*>(parts.at(index))->compareFrom(0, ConstString(text)) == 0;
}

}  // namespace

// --- GuiValueEntry ----------------------------------------------------------

GuiValueEntry::GuiValueEntry(const char* name, IController* owner)
    : name(name), owner(owner), value(makeValue(name)) {}

GuiValueEntry::GuiValueEntry(const GuiValueEntry& other)
    : CmObject(), name(other.name), owner(other.owner), value(other.value) {}

GuiValueEntry* GuiValueEntry::clone() const {
    return new GuiValueEntry(*this);
}

UValue* GuiValueEntry::makeValue(const char* name) {
    CmArray parts;
    CmString::splitToArray(name, &parts, ':', true, true);
    if (!partIs(parts, 0, "ctrl") && !partIs(parts, 0, "glob"))
        return nullptr;
    if (partIs(parts, 1, "bool")) {
        UValue* value = new UValue;
        if (partIs(parts, 2, "true"))
            value->setValue(1);
        return value;
    }
    if (partIs(parts, 1, "int")) {
        // The range starts as 0 to 0 and the parts are applied in the order minimum, maximum,
        // value, because each step depends on the bounds already set. For "glob:int:1:10:5",
        // setMin(1) lifts the maximum and the value to 1, setMax(10) opens the range, and
        // setValue(5) then fits in it.
        UIntValue* value = new UIntValue(0, 0);
        if (parts.getCount() > 2)
            value->setMin(numberIn(parts, 2));
        if (parts.getCount() > 3)
            value->setMax(numberIn(parts, 3));
        if (parts.getCount() > 4)
            value->setValue(numberIn(parts, 4));
        return value;
    }
    return nullptr;
}

// --- UGuiValues -------------------------------------------------------------

UGuiValues::UGuiValues() : controllerValues(100, 20), globalValues(100, 20) {
    // The lists own the entries, but an entry holds no reference on its value. References on the
    // values are settled in the two lookups and the destructor.
    controllerValues.setOwnership(CmContainer::kOwns);
    globalValues.setOwnership(CmContainer::kOwns);
    // The registry forgets a controller's value when the value goes, which
    // it hears through the update handler: that must exist before the first
    // value is watched.
    UpdateHandler::instance();
}

UGuiValues::~UGuiValues() {
    // The values are handled while the entries that point to them still exist. A per-controller
    // value can outlive the registry, so it must stop notifying it.
    for (int32 i = 0; i < globalValues.getCount(); i++)
        static_cast<GuiValueEntry*>(globalValues.at(i))->getValue()->dropReference();
    for (int32 i = 0; i < controllerValues.getCount(); i++)
        static_cast<GuiValueEntry*>(controllerValues.at(i))->getValue()->detachDependent(this);
    globalValues.removeAll();
    controllerValues.removeAll();
}

UGuiValues& UGuiValues::instance() {
    // Made once even when two threads ask first at the same moment; the
    // registry lives until the process ends.
    static UGuiValues registry;
    return registry;
}

UValue* UGuiValues::lookup(const char* name, IController* controller) {
    UGuiValues& registry = instance();
    if (!name)
        return nullptr;
    if (std::strncmp(name, kControllerPrefix, kPrefixLength) == 0)
        return registry.lookupController(name, controller);
    if (std::strncmp(name, kGlobalPrefix, kPrefixLength) == 0)
        return registry.lookupGlobal(name);
    return nullptr;
}

GuiValueEntry* UGuiValues::find(const CmArray& list, const char* name, IController* owner) const {
    ConstString wanted(name);
    for (int32 i = 0; i < list.getCount(); i++) {
        GuiValueEntry* entry = static_cast<GuiValueEntry*>(list.at(i));
        // Owners are compared by address, so one name gives each controller a value of its own.
        // Global entries are stored and sought with a null owner.
        if (entry->getOwner() == owner && entry->getName().compareFrom(0, wanted) == 0)
            return entry;
    }
    return nullptr;
}

UValue* UGuiValues::lookupController(const char* name, IController* controller) {
    if (GuiValueEntry* entry = find(controllerValues, name, controller)) {
        entry->getValue()->addReference();
        return entry->getValue();
    }
    GuiValueEntry* entry = new GuiValueEntry(name, controller);
    UValue* value = entry->getValue();
    if (!value) {
        entry->dropReference();
        return nullptr;
    }
    controllerValues.add(entry);
    // The creation reference passes to the caller and the registry keeps none; with one of its own
    // the value would never go away.
    value->attachDependent(this);
    return value;
}

UValue* UGuiValues::lookupGlobal(const char* name) {
    GuiValueEntry* entry = find(globalValues, name, nullptr);
    if (!entry) {
        entry = new GuiValueEntry(name, nullptr);
        if (!entry->getValue()) {
            entry->dropReference();
            return nullptr;
        }
        globalValues.add(entry);
    }
    // The creation reference stays with the registry until its destructor runs; this one is the
    // caller's.
    entry->getValue()->addReference();
    return entry->getValue();
}

void UGuiValues::objectUpdated(CmObject* changed, int32 message) {
    if (message != UValue::kDestroyed || !changed)
        return;
    for (int32 i = 0; i < controllerValues.getCount(); i++) {
        GuiValueEntry* entry = static_cast<GuiValueEntry*>(controllerValues.at(i));
        if (entry->getValue() == changed) {
            changed->detachDependent(this);
            // Removing moves later entries down, so the loop must not go on. Nothing is missed, as
            // lookupController adds a single entry for each value it makes.
            controllerValues.removeAt(i);
            return;
        }
    }
}

}  // namespace Kestrovan
