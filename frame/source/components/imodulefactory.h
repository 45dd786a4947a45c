// The plug-in factory boundary: what a module's "GetPluginFactory" entry
// answers (IModuleFactory and its two extensions), the fixed-size records a
// factory fills in about itself and its classes, the info interface of a
// factory's info object, and FStandardPluginContext, the one host object
// that factories, services and script engines receive as their context.
//
// The records are shared with the module in native memory layout; their
// sizes are part of the boundary. Texts end within their fields; the host
// zeroes a record before the factory fills it and terminates every text
// field again afterwards (see terminateRecord).
#pragma once

#include <mutex>
#include <vector>

#include "base/funknown.h"

namespace Kestrovan {

struct ModuleFactoryRecord {
    // Flag bits.
    enum : int32 {
        kNotCached = 1,    // classes are not recorded in the plug-in cache
        kKeepLoaded = 8,   // the module stays loaded once loaded
        kAnyCategory = 16  // classes are registered without the category check
    };
    char vendor[64];
    char url[256];
    char email[128];
    int32 flags;
};

struct ModuleClassRecord {
    uint8 classID[16];
    int32 cardinality;
    char category[32];
    char name[64];
};

struct ModuleClassRecordEx {
    ModuleClassRecord basic;
    int32 classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

struct ModuleClassRecordWide {
    uint8 classID[16];
    int32 cardinality;
    char category[32];
    char16 name[64];
    int32 classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

static_assert(sizeof(ModuleFactoryRecord) == 452);
static_assert(sizeof(ModuleClassRecord) == 116);
static_assert(sizeof(ModuleClassRecordEx) == 440);
static_assert(sizeof(ModuleClassRecordWide) == 696);
static_assert(offsetof(ModuleFactoryRecord, flags) == 448);
static_assert(offsetof(ModuleClassRecordEx, classFlags) == 116);
static_assert(offsetof(ModuleClassRecordEx, sdkVersion) == 376);
static_assert(offsetof(ModuleClassRecordWide, classFlags) == 180);
static_assert(offsetof(ModuleClassRecordWide, vendor) == 312);
static_assert(offsetof(ModuleClassRecordWide, sdkVersion) == 568);

// Ends every text field of a record filled by a module within its field, so
// that a factory that wrote an unterminated text cannot make the host read
// past it.
void terminateRecord(ModuleFactoryRecord& record);
void terminateRecord(ModuleClassRecordEx& record);
void terminateRecord(ModuleClassRecordWide& record);

class IModuleFactory : public FUnknown {
public:
    virtual int32 getFactoryRecord(ModuleFactoryRecord* record) = 0;
    virtual int32 countClasses() = 0;
    // Fills only the 116 bytes of the basic record.
    virtual int32 getClassRecord(int32 index, ModuleClassRecord* record) = 0;
    // 0 on success, with the object (one reference) in *object.
    virtual int32 createInstance(const uint8* classID, const uint8* interfaceID,
                                 void** object) = 0;

protected:
    ~IModuleFactory() = default;
};

class IModuleFactoryEx : public IModuleFactory {
public:
    static constexpr FUID iid{0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB};

    virtual int32 getClassRecordEx(int32 index, ModuleClassRecordEx* record) = 0;

protected:
    ~IModuleFactoryEx() = default;
};

class IModuleFactoryWide : public IModuleFactoryEx {
public:
    static constexpr FUID iid{0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931};

    virtual int32 getClassRecordWide(int32 index, ModuleClassRecordWide* record) = 0;
    // The host hands its standard plug-in context to the factory.
    virtual int32 setContext(FUnknown* context) = 0;

protected:
    ~IModuleFactoryWide() = default;
};

class IComponentInfo : public FUnknown {
public:
    static constexpr FUID iid{0x3FCD4DF8, 0xC13C494C, 0xA237144D, 0x0D2DC67A};

    // Two operations the host does not call.
    virtual int32 reserved1() = 0;
    virtual int32 reserved2() = 0;
    // 0 when a zero-terminated path text was written into the buffer.
    virtual int32 getInfoPath(ModuleClassRecordWide* record, char16* buffer, int32 capacity) = 0;

protected:
    ~IComponentInfo() = default;
};

// The process's one plug-in context: it offers the interfaces of the objects
// added to it, in order of addition, and nothing of its own. It counts no
// references and holds none on its objects.
class FStandardPluginContext : public FUnknown {
public:
    static FStandardPluginContext* instance();

    // Appends the object; answers the new number of objects.
    int32 addObject(FUnknown* object);

    // The first object that answers the interface leaves it in *obj (0);
    // none: null and -1.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

private:
    FStandardPluginContext() = default;
    ~FStandardPluginContext() = default;

    // Plug-ins may ask from threads of their own.
    std::mutex lock;
    std::vector<FUnknown*> objects;
};

}  // namespace Kestrovan
