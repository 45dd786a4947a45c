// The plug-in cache's class records from outside: the first byte 0 takes the
// rest as a "Defaults" file whose groups are restored as the cache groups of
// a module (what an earlier run, or anyone who can write the file, left
// there); any other first byte takes the rest as the records a module's
// factory hands out: its factory record, then class records of the basic,
// extended or wide kind (the first byte modulo 3), read as the registry
// reads them and made into components.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "components/fcomponentdescription.h"
#include "components/fcomponentregistry.h"
#include "components/fmodulebase.h"
#include "components/imodulefactory.h"
#include "containers/cmlinkedlist.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "storage/fdefaults.h"
#include "storage/fnpath.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

namespace {

// The registry the records go to; it scans its (empty) module folder once
// and is emptied after every input.
FComponentRegistry& registry() {
    static auto* made = [] {
        auto* r = new FComponentRegistry;
        r->scanOnce();
        return r;
    }();
    return *made;
}

// A module that is never loaded: no file is at its path.
FModule* newModule() {
    FNPath path(FPath::kPackage);
    path.setFromPosixPath("/nonexistent/fuzz/module.bundle");
    return new FModule(&path);
}

// A factory whose records are the fuzz input, at the level of kind (0 basic,
// 1 extended, 2 wide).
class RecordFactory : public IModuleFactoryWide {
public:
    RecordFactory(const uint8_t* data, size_t size, int kind)
        : bytes(data, data + size), kind(kind) {}

    int32 getInterface(const FUID& id, void** obj) override {
        if (id == FUnknown::iid || (id == IModuleFactoryEx::iid && kind >= 1) ||
            (id == IModuleFactoryWide::iid && kind == 2)) {
            *obj = static_cast<IModuleFactoryWide*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

    int32 getFactoryRecord(ModuleFactoryRecord* record) override {
        copy(0, record, sizeof(*record));
        return kResultOk;
    }
    int32 countClasses() override {
        size_t left = bytes.size() > sizeof(ModuleFactoryRecord)
                          ? bytes.size() - sizeof(ModuleFactoryRecord)
                          : 0;
        return static_cast<int32>(std::min<size_t>(left / recordSize() + 1, 8));
    }
    int32 getClassRecord(int32 index, ModuleClassRecord* record) override {
        copy(at(index), record, sizeof(*record));
        return kResultOk;
    }
    int32 getClassRecordEx(int32 index, ModuleClassRecordEx* record) override {
        copy(at(index), record, sizeof(*record));
        return kResultOk;
    }
    int32 getClassRecordWide(int32 index, ModuleClassRecordWide* record) override {
        copy(at(index), record, sizeof(*record));
        return kResultOk;
    }
    int32 createInstance(const uint8*, const uint8*, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    int32 setContext(FUnknown*) override { return kResultOk; }

private:
    size_t recordSize() const {
        return kind == 0   ? sizeof(ModuleClassRecord)
               : kind == 1 ? sizeof(ModuleClassRecordEx)
                           : sizeof(ModuleClassRecordWide);
    }
    size_t at(int32 index) const {
        return sizeof(ModuleFactoryRecord) + static_cast<size_t>(index) * recordSize();
    }
    // As a module writes its record: the bytes it has, the rest untouched.
    void copy(size_t from, void* to, size_t size) const {
        if (from < bytes.size())
            std::memcpy(to, bytes.data() + from, std::min(size, bytes.size() - from));
    }

    std::vector<uint8_t> bytes;
    int kind;
};

template <size_t N>
void expectEnded(const char16 (&text)[N]) {
    for (char16 unit : text)
        if (unit == 0)
            return;
    std::abort();
}

template <size_t N>
void expectEnded(const char (&text)[N]) {
    if (!std::memchr(text, 0, N))
        std::abort();
}

void restoreCacheGroups(const uint8_t* data, size_t size) {
    FMemoryStream stream;
    if (size > 0)
        stream.writeRaw(data, static_cast<int64>(size));
    stream.rewind();
    Held<FAttributes> tree(new FAttributes);
    FXmlArchive reader(&stream, FXmlArchive::kReading);
    if (!reader.read("Defaults", tree.get()))
        return;
    FDefaultPool pool;
    pool.loadAttributes(*tree);
    CmLinkedList& groups = pool.getGroups();
    for (int32 i = 0; i < groups.getCount() && i < 8; i++) {
        auto* group = static_cast<FDefaults*>(groups.at(i));
        FModule* module = newModule();
        registry().restoreModule(group, module);
        registry().removeAllComponents();
        module->dropReference();
    }
}

void registerFactoryRecords(const uint8_t* data, size_t size, int kind) {
    RecordFactory factory(data, size, kind);
    FModule* module = newModule();
    ModuleFactoryRecord factoryRecord;
    std::memset(&factoryRecord, 0, sizeof(factoryRecord));
    factory.getFactoryRecord(&factoryRecord);
    module->setFactoryRecord(factoryRecord);
    const ModuleFactoryRecord& kept = module->getFactoryRecord();
    expectEnded(kept.vendor);
    expectEnded(kept.url);
    expectEnded(kept.email);
    IModuleFactoryEx* ex = kind >= 1 ? &factory : nullptr;
    IModuleFactoryWide* wide = kind == 2 ? &factory : nullptr;
    registry().acceptedCategories = {"Fuzz"};
    registry().hasOnlyAcceptedCategories(&factory);
    for (int32 i = 0; i < factory.countClasses(); i++) {
        ModuleClassRecordWide record;
        FComponentRegistry::getWideRecord(&factory, ex, wide, i, record);
        expectEnded(record.category);
        expectEnded(record.subCategories);
        expectEnded(record.name);
        expectEnded(record.vendor);
        expectEnded(record.version);
        expectEnded(record.sdkVersion);
        auto* component = new FPluginComponent;
        component->fill(module, record, nullptr);
        component->getVendor();
        component->getUrl();
        component->getEmail();
        registry().addComponent(component);
    }
    registry().removeAllComponents();
    module->dropReference();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1 << 20)
        return 0;
    if (data[0] == 0)
        restoreCacheGroups(data + 1, size - 1);
    else
        registerFactoryRecords(data + 1, size - 1, data[0] % 3);
    return 0;
}
