// Doubles of the preset tests: a state store that makes numbered attribute
// trees and records what it restores, a preset list whose adds can be made
// to fail, a watched object that compares by its number, a hook with three
// recorded actions, and a host list registered under the list interface's
// class ID for the life of a test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "base/ilist.h"
#include "components/fpreset.h"
#include "containers/fattributes.h"
#include "gui/menus/upresetlistvalue.h"

namespace KestrovanTest {

// Makes trees with "Number" = the next number; restores record the number.
class RecordingPresetStorage : public Kestrovan::IPresetStorage {
public:
    Kestrovan::FAttributes* createPresetState(Kestrovan::CmObject* owner) override {
        owners.push_back(owner);
        if (failCreate)
            return nullptr;
        Kestrovan::FAttributes* tree = Kestrovan::FAttributes::newTree();
        tree->setInt64("Number", next++);
        return tree;
    }
    bool restorePresetState(Kestrovan::CmObject*, Kestrovan::FAttributes* state) override {
        int64 number = -1;
        if (state)
            state->getInt64("Number", number);
        restored.push_back(number);
        return state != nullptr;
    }
    int64 next = 1;
    bool failCreate = false;
    std::vector<Kestrovan::CmObject*> owners;
    std::vector<int64> restored;
};

// A preset list whose addPreset fails (dropping the object) while failAdds.
class FailingPresetList : public Kestrovan::FPresetList {
public:
    using FPresetList::FPresetList;
    int32 addPreset(Kestrovan::CmObject* object, const char16* name, bool canModify,
                    int32 index) override {
        if (failAdds) {
            if (object)
                object->dropReference();
            return -1;
        }
        return FPresetList::addPreset(object, name, canModify, index);
    }
    bool failAdds = false;
};

// An object equal to another of the same number.
class NumberedObject : public Kestrovan::CmObject {
public:
    explicit NumberedObject(int32 number) : number(number) {}
    bool isEqual(const Kestrovan::CmObject* other) const override {
        auto* same = dynamic_cast<const NumberedObject*>(other);
        return same && same->number == number;
    }
    NumberedObject* clone() const override { return new NumberedObject(number); }
    bool saveAttributes(Kestrovan::FAttributes& attributes) override {
        attributes.setInt64("Number", number);
        return true;
    }
    bool loadAttributes(Kestrovan::FAttributes& attributes) override {
        int64 read = 0;
        if (!attributes.getInt64("Number", read))
            return false;
        number = static_cast<int32>(read);
        return true;
    }
    int32 number;
};

// Three actions "A", "B", "C"; records the performed indexes.
class RecordingPresetHook : public Kestrovan::CmObject, public Kestrovan::IPresetValueHook {
public:
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (Kestrovan::supplyInterface<Kestrovan::IPresetValueHook>(this, iid, obj))
            return Kestrovan::kResultOk;
        return CmObject::getInterface(iid, obj);
    }
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    int32 getActionCount() override { return 3; }
    const char16* getActionTitle(int32 index) override {
        static const char16* const titles[] = {u"A", u"B", u"C"};
        return index >= 0 && index < 3 ? titles[index] : nullptr;
    }
    int32 performAction(int32 index, Kestrovan::CmObject* owner,
                        Kestrovan::IPresetStorage* storage) override {
        performed.push_back(index);
        lastOwner = owner;
        lastStorage = storage;
        return 1;
    }
    std::vector<int32> performed;
    Kestrovan::CmObject* lastOwner = nullptr;
    Kestrovan::IPresetStorage* lastStorage = nullptr;
};

// A list of interface references holding one reference per element.
class TestHostList : public Kestrovan::CmObject, public Kestrovan::IList {
public:
    ~TestHostList() override {
        for (Kestrovan::FUnknown* element : elements) element->dropReference();
    }
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (Kestrovan::supplyInterface<Kestrovan::IList>(this, iid, obj))
            return Kestrovan::kResultOk;
        return CmObject::getInterface(iid, obj);
    }
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    int32 getCount() override { return static_cast<int32>(elements.size()); }
    Kestrovan::FUnknown* at(int32 index) override {
        return index >= 0 && index < getCount() ? elements[static_cast<size_t>(index)] : nullptr;
    }
    void add(Kestrovan::FUnknown* object) override {
        if (!object)
            return;
        object->addReference();
        elements.push_back(object);
    }
    void remove(Kestrovan::FUnknown* object) override {
        for (auto it = elements.begin(); it != elements.end(); ++it)
            if (*it == object) {
                elements.erase(it);
                object->dropReference();
                return;
            }
    }
    std::vector<Kestrovan::FUnknown*> elements;
};

// Registers a maker of host lists under the list interface's ID; each list
// made gets the hooks given. Unregistered at the end.
class RegisteredHookLists {
public:
    explicit RegisteredHookLists(std::vector<Kestrovan::FUnknown*> hooks)
        : record(nullptr, nullptr, Kestrovan::IList::iid.bytes()) {
        current() = this;
        this->hooks = std::move(hooks);
        record.createFunction = &make;
        // The host's own list (where the platform layer is loaded) steps
        // aside while the double stands in for it.
        Kestrovan::ClassFactory* factory = Kestrovan::ClassFactory::instance();
        hostList = factory->findByCID(Kestrovan::IList::iid.bytes());
        if (hostList)
            factory->unregisterClass(hostList);
        factory->registerClass(&record);
    }
    ~RegisteredHookLists() {
        Kestrovan::ClassFactory* factory = Kestrovan::ClassFactory::instance();
        factory->unregisterClass(&record);
        if (hostList)
            factory->registerClass(hostList);
        current() = nullptr;
    }
    RegisteredHookLists(const RegisteredHookLists&) = delete;
    RegisteredHookLists& operator=(const RegisteredHookLists&) = delete;

    std::vector<TestHostList*> made;

private:
    static RegisteredHookLists*& current() {
        static RegisteredHookLists* self = nullptr;
        return self;
    }
    static Kestrovan::FObject* make() {
        auto* list = new TestHostList;
        if (RegisteredHookLists* self = current()) {
            for (Kestrovan::FUnknown* hook : self->hooks) list->add(hook);
            self->made.push_back(list);
        }
        return list;
    }

    Kestrovan::MetaClass record;
    const Kestrovan::MetaClass* hostList = nullptr;
    std::vector<Kestrovan::FUnknown*> hooks;
};

}  // namespace KestrovanTest
