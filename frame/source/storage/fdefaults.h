// The defaults store: small settings by group and key. FDefaults is one
// group, a named and versioned list of values; FDefaultPool holds the groups
// of the process and stores them, with the state of its auto savers, as the
// attribute file "Defaults"; FPlugDefaults is a pool of its own for a
// plug-in, stored in a file the plug-in names.
//
// The file system and the network client of this library read their
// settings from the pool; the components and the libraries above keep
// theirs in it.
#pragma once

#include <vector>

#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"
#include "containers/fattributelistimp.h"

namespace Kestrovan {

class FAttributes;

// One group of defaults: values by 8-bit key, sorted by key.
class FDefaults : public CmObject {
    FCLASS(FDefaults, CmObject)

public:
    explicit FDefaults(const char* name = nullptr, int32 version = 0);
    ~FDefaults() override;

    const FString& getName() const { return name; }
    int32 getVersion() const { return version; }
    // The values; the container is null until the first value is set.
    FSortedAttributeList& getValues() { return values; }
    // Whether the group holds at least one value.
    bool hasValues() const;

    // Getters: true (or the value) when the key holds one; missing: false,
    // 0 or null, and an out value is left untouched. Integers answer their
    // low 32 bits.
    bool getInt(const char* key, int32* out) const;
    int32 getIntValue(const char* key) const;
    bool getInt64(const char* key, int64* out) const;
    int64 getInt64Value(const char* key) const;
    bool getFloat(const char* key, double* out) const;
    double getFloatValue(const char* key) const;
    const char* getString8(const char* key) const;
    virtual const char16* getString16(const char* key);
    const char16* getText(const char* key) { return getString16(key); }
    // The object under the key when it passes the class test; no reference.
    CmObject* getObject(const char* key, const char* className) const;

    // Setters: 1. The IfMissing forms set only a missing key, else 0.
    int32 setInt(const char* key, int32 value) { return values.setInt(key, value); }
    int32 setIntIfMissing(const char* key, int32 value);
    int32 setInt64(const char* key, int64 value) { return values.setInt(key, value); }
    int32 setInt64IfMissing(const char* key, int64 value);
    int32 setFloat(const char* key, double value) { return values.setFloat(key, value); }
    int32 setFloatIfMissing(const char* key, double value);
    int32 setString8(const char* key, const char* text) { return values.setString8(key, text); }
    int32 setString16(const char* key, const char16* text) { return values.setString16(key, text); }
    virtual int32 setText(const char* key, const char16* text);
    int32 setString8IfMissing(const char* key, const char* text);
    int32 setString16IfMissing(const char* key, const char16* text);
    int32 setTextIfMissing(const char* key, const char16* text);
    // The group takes over the caller's reference; null removes the key.
    int32 setObject(const char* key, CmObject* object);
    // Stores an interface (mode of FAttributeList::setUnknown).
    int32 setUnknown(const char* key, FUnknown* unknown, int32 mode);
    // The record's interface, or null.
    FUnknown* getRawUnknown(const char* key) const;
    // The container's result: 0 when the key is missing.
    int32 removeKey(const char* key);

    // Equal and ordered by name ignoring case.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    FDefaults* clone() const override;
    // "Group", "Version" (when not 0) and "Values".
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

private:
    FDefaults(const FDefaults& other);

    FString name;
    FSortedAttributeList values;
    int32 version;
};

// 14960B00A15411D5BECC00A0C9A636BC
class IDefaultPool : public FUnknown {
public:
    static constexpr FUID iid{0x14960B00, 0xA15411D5, 0xBECC00A0, 0xC9A636BC};
    virtual int32 setInt(const char* group, const char* key, int32 value) = 0;
    virtual bool getInt(const char* group, const char* key, int32* out) = 0;
    virtual int32 setFloat(const char* group, const char* key, double value) = 0;
    virtual bool getFloat(const char* group, const char* key, double* out) = 0;
    virtual int32 setString8(const char* group, const char* key, const char* text) = 0;
    virtual const char* getString8(const char* group, const char* key) = 0;

protected:
    ~IDefaultPool() = default;
};

// 6A534E7EFB5C424C8FA860356CAA9C13
class IDefaultPool2 : public IDefaultPool {
public:
    static constexpr FUID iid{0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13};
    virtual int32 setUnknown(const char* group, const char* key, FUnknown* unknown) = 0;
    virtual FUnknown* getUnknown(const char* group, const char* key) = 0;

protected:
    ~IDefaultPool2() = default;
};

// 1464F3B408D64A65AFB8066A898649A4
class IDefaultPool3 : public IDefaultPool2 {
public:
    static constexpr FUID iid{0x1464F3B4, 0x08D64A65, 0xAFB8066A, 0x898649A4};
    virtual int32 setString16(const char* group, const char* key, const char16* text) = 0;
    virtual const char16* getString16(const char* group, const char* key) = 0;
    virtual int32 setText(const char* group, const char* key, const char16* text) = 0;
    virtual const char16* getText(const char* group, const char* key) = 0;

protected:
    ~IDefaultPool3() = default;
};

class FDefaultPool : public CmObject, public IDefaultPool3 {
    FCLASS(FDefaultPool, CmObject)

public:
    // The name and root element of the pool's attribute file.
    static constexpr const char* kFileName = "Defaults";
    static constexpr const char* kRootName = "Defaults";

    typedef void (*Hook)();

    FDefaultPool();
    // Destroys the groups without saving; the process's pool also releases
    // the hook lists and stops being the instance.
    ~FDefaultPool() override;

    FDefaultPool(const FDefaultPool&) = delete;
    FDefaultPool& operator=(const FDefaultPool&) = delete;

    // The pool of the process (the global one from static initialisation);
    // null once it is gone.
    static FDefaultPool* instance() { return installed; }
    // Puts another pool in its place (null: none); the caller keeps it.
    static void setInstance(FDefaultPool* pool) { installed = pool; }

    // Process-wide hooks, run in the order added by applyLoadedData and by
    // save. Inline, so that the lower libraries register without linking.
    static void addLoadHook(Hook hook) { addHook(loadHooks, hook); }
    static void addSaveHook(Hook hook) { addHook(saveHooks, hook); }
    // The hooks added so far, in their order.
    static std::vector<Hook> getLoadHooks() { return loadHooks ? *loadHooks : std::vector<Hook>(); }
    static std::vector<Hook> getSaveHooks() { return saveHooks ? *saveHooks : std::vector<Hook>(); }

    // FUnknown: the global pool is not counted; other pools count as objects.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override;
    int32 dropReference() override;

    // The first group of the name (case-sensitive). One of another version
    // is destroyed; then, with create, a new empty group of the version is
    // sorted in. Null for a closed pool or a null or empty name.
    virtual FDefaults* getGroup(const char* name, int32 version, bool create);
    void removeGroup(const char* name, int32 version);
    // The groups in list order.
    CmLinkedList& getGroups() { return groups; }

    // No reference is taken; the saver must stay alive while registered.
    void addAutoSaver(CmObject* saver);

    bool load();
    bool applyLoadedData();
    // False (and nothing written) before applyLoadedData; else whether the
    // "Defaults" file was written (a failed write keeps the previous file).
    // The files of the hooks and this one that fail are told to the user in
    // one notice.
    bool save(bool runSaveHooks);
    // The archive forms of every object stay reachable beside these.
    using CmObject::load;
    using CmObject::save;
    void close();
    bool isLoaded() const { return loaded; }
    bool isClosed() const { return closed; }

    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    // IDefaultPool3
    int32 setInt(const char* group, const char* key, int32 value) override;
    bool getInt(const char* group, const char* key, int32* out) override;
    int32 setFloat(const char* group, const char* key, double value) override;
    bool getFloat(const char* group, const char* key, double* out) override;
    int32 setString8(const char* group, const char* key, const char* text) override;
    const char* getString8(const char* group, const char* key) override;
    int32 setUnknown(const char* group, const char* key, FUnknown* unknown) override;
    FUnknown* getUnknown(const char* group, const char* key) override;
    int32 setString16(const char* group, const char* key, const char16* text) override;
    const char16* getString16(const char* group, const char* key) override;
    int32 setText(const char* group, const char* key, const char16* text) override;
    const char16* getText(const char* group, const char* key) override;

    int32 setInt64(const char* group, const char* key, int64 value);
    bool getInt64(const char* group, const char* key, int64* out);
    CmObject* getObject(const char* group, const char* key, const char* className, int32 version);
    int32 setObject(const char* group, const char* key, CmObject* object, int32 version);

    static FObject* createInterface();

protected:
    // The pool's state from the tree (and the auto savers' data, kept).
    FDefaults* groupOf(const char* name) { return getGroup(name, 0, true); }
    bool isGlobal() const;

private:
    static void addHook(std::vector<Hook>*& list, Hook hook) {
        if (!list) {
            list = new std::vector<Hook>;
            list->reserve(10);
        }
        list->push_back(hook);
    }
    static void runHooks(std::vector<Hook>* list);

    inline static FDefaultPool* installed = nullptr;
    inline static std::vector<Hook>* loadHooks = nullptr;
    inline static std::vector<Hook>* saveHooks = nullptr;

    CmLinkedList groups;
    CmLinkedList autoSavers;
    FAttributes* loadedData;
    bool loaded;
    bool closed;
};

// 29B1D8E3917342F5B2D5ED9B77AB84DF
class IPlugDefaults : public FUnknown {
public:
    static constexpr FUID iid{0x29B1D8E3, 0x917342F5, 0xB2D5ED9B, 0x77AB84DF};
    virtual bool load(const char16* fileName, const char* rootName) = 0;
    virtual bool save(const char16* fileName, const char* rootName) = 0;

protected:
    ~IPlugDefaults() = default;
};

// A plug-in's own pool, reference counted, in the attribute file it names.
class FPlugDefaults : public FDefaultPool, public IPlugDefaults {
public:
    FPlugDefaults() = default;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return FDefaultPool::addReference(); }
    int32 dropReference() override { return FDefaultPool::dropReference(); }

    bool load(const char16* fileName, const char* rootName) override;
    bool save(const char16* fileName, const char* rootName) override;

    static FObject* create();
};

}  // namespace Kestrovan
