// A plug-in module for the component tests. It exports "bundleEntry",
// "bundleExit" and "GetPluginFactory"; its factory answers two classes.
// Built twice: with PLUGIN_WIDE the factory answers the wide interface and
// names a vendor per class; without it only the basic interface.
//
// Environment knobs read when the factory is made:
//   TESTPLUGIN_FLAGS     the factory record's flags (default 16)
//   TESTPLUGIN_REFUSE    bundleEntry answers false
//   TESTPLUGIN_CATEGORY  the category of both classes
//   TESTPLUGIN_NOISY     unterminated texts fill every record field
//   TESTPLUGIN_CLASSES   the class count answered; classes past the two
//                        real ones have no record
//
// Built with PLUGIN_EDITOR (the editor plug-in), its first class is an
// editor view (testeditor.cpp) that embeds itself in the parent the host
// hands it.
#include <cstdlib>
#include <cstring>

#include "components/imodulefactory.h"

using namespace Kestrovan;

#ifdef PLUGIN_EDITOR
FUnknown* makeTestEditor();
#endif

namespace {

int liveInstances = 0;
int factories = 0;

constexpr FUID kFirstClass{0x7E570001, PLUGIN_ID, 0, 1};
constexpr FUID kSecondClass{0x7E570001, PLUGIN_ID, 0, 2};

bool sameID(const uint8* bytes, const FUID& id) {
    return std::memcmp(bytes, id.bytes(), 16) == 0;
}

template <size_t N>
void put(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
}

template <size_t N>
void put(char16 (&field)[N], const char16* text) {
    for (size_t i = 0; i + 1 < N && text[i]; i++) field[i] = text[i];
}

bool noisy() {
    return std::getenv("TESTPLUGIN_NOISY") != nullptr;
}

const char* category() {
    const char* text = std::getenv("TESTPLUGIN_CATEGORY");
    return text ? text : "Test Plugin";
}

// Reference counting of the plug-in's objects.
template <class Base>
class Counted : public Base {
public:
    virtual ~Counted() = default;
    int32 addReference() override { return ++references; }
    int32 dropReference() override {
        int32 left = --references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    int32 references = 1;
};

class Instance : public Counted<FUnknown> {
public:
    Instance() { liveInstances++; }
    virtual ~Instance() { liveInstances--; }
    int32 getInterface(const FUID& iid, void** obj) override {
        if (std::memcmp(iid.bytes(), FUnknown::iid.bytes(), 16) == 0) {
            addReference();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

};

class Factory : public Counted<IModuleFactoryWide> {
public:
    Factory() { factories++; }
    virtual ~Factory() { factories--; }

    int32 getInterface(const FUID& iid, void** obj) override {
#ifdef PLUGIN_WIDE
        if (std::memcmp(iid.bytes(), IModuleFactoryWide::iid.bytes(), 16) == 0 ||
            std::memcmp(iid.bytes(), IModuleFactoryEx::iid.bytes(), 16) == 0) {
            addReference();
            *obj = this;
            return kResultOk;
        }
#endif
        (void)iid;
        *obj = nullptr;
        return kNoInterface;
    }

    int32 getFactoryRecord(ModuleFactoryRecord* record) override {
        if (noisy()) {
            std::memset(record, 'v', sizeof(*record));
            record->flags = 16;
            return kResultOk;
        }
        put(record->vendor, "Factory Vendor");
        put(record->url, "https://factory.example");
        put(record->email, "factory@example.org");
        const char* flags = std::getenv("TESTPLUGIN_FLAGS");
        record->flags = flags ? std::atoi(flags) : 16;
        return kResultOk;
    }
    int32 countClasses() override {
        const char* count = std::getenv("TESTPLUGIN_CLASSES");
        return count ? std::atoi(count) : 2;
    }
    int32 getClassRecord(int32 index, ModuleClassRecord* record) override {
        if (index < 0 || index > 1)
            return kResultFalse;
        if (noisy()) {
            std::memset(record, 'n', sizeof(*record));
        } else {
            put(record->category, category());
            put(record->name, index == 0 ? "First" : "Second");
        }
        std::memcpy(record->classID, (index == 0 ? kFirstClass : kSecondClass).bytes(), 16);
        record->cardinality = index == 0 ? 1 : 4;
        return kResultOk;
    }
    int32 createInstance(const uint8* classID, const uint8*, void** object) override {
        if (!sameID(classID, kFirstClass) && !sameID(classID, kSecondClass)) {
            *object = nullptr;
            return kResultFalse;
        }
#ifdef PLUGIN_EDITOR
        if (sameID(classID, kFirstClass)) {
            *object = makeTestEditor();
            return kResultOk;
        }
#endif
        *object = static_cast<FUnknown*>(new Instance);
        return kResultOk;
    }
    int32 getClassRecordEx(int32 index, ModuleClassRecordEx* record) override {
        int32 result = getClassRecord(index, &record->basic);
        record->classFlags = 3;
        put(record->subCategories, "Sub");
        put(record->version, "1.0");
        return result;
    }
    int32 getClassRecordWide(int32 index, ModuleClassRecordWide* record) override {
        ModuleClassRecord basic{};
        int32 result = getClassRecord(index, &basic);
        std::memcpy(record->classID, basic.classID, 16);
        record->cardinality = basic.cardinality;
        if (noisy()) {
            std::memset(record->category, 'n', sizeof(record->category));
            for (char16& c : record->name) c = u'N';
            for (char16& c : record->vendor) c = u'V';
        } else {
            std::memcpy(record->category, basic.category, sizeof(basic.category));
            put(record->name, index == 0 ? u"First" : u"Second");
            put(record->vendor, u"Class Vendor");
        }
        record->classFlags = 5;
        put(record->version, u"2.0");
        return result;
    }
    int32 setContext(FUnknown* given) override {
        context = given;
        return kResultOk;
    }

    FUnknown* context = nullptr;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool bundleEntry(void*) {
    return std::getenv("TESTPLUGIN_REFUSE") == nullptr;
}

__attribute__((visibility("default"))) void bundleExit() {}

__attribute__((visibility("default"))) IModuleFactory* GetPluginFactory() {
    return new Factory;
}

// For the tests: instances and factories alive.
__attribute__((visibility("default"))) int testPluginLiveInstances() {
    return liveInstances;
}
__attribute__((visibility("default"))) int testPluginFactories() {
    return factories;
}
}
