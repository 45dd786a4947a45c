// Component descriptions: one creatable component class each (class ID,
// category, name, cardinality, active flag) and how instances are made.
// FComponentDescription creates through a function given at registration,
// FCompiledInComponentDescription through an object function of the program,
// FPluginComponent through the factory of a plug-in module. FPluginWrapper
// lets the host put its own object around a plug-in instance of a category
// or an interface.
#pragma once

#include <string>
#include <vector>

#include "containers/cmobject.h"

namespace Kestrovan {

class FModule;
class FNPath;
struct ModuleClassRecordWide;

class FComponentDescription : public CmObject {
    CMCLASS(FComponentDescription, CmObject)

public:
    typedef FUnknown* (*CreateFunction)(FUnknown* context, FComponentDescription* description);
    static constexpr int32 kUnlimited = 2147483647;

    FComponentDescription();
    ~FComponentDescription() override;

    // By category, then by name: 0, 1 (this one greater) or -1.
    int32 compare(const CmObject* other) const override;
    // A new description (reference count 1) with copies of all fields.
    CmObject* clone() const override;
    static FObject* create();

    virtual const std::u16string& getName() const { return name; }
    // Replaces the name by an 8-bit (UTF-8) text; answers the name.
    virtual const std::u16string& setName(const char* text);
    virtual const std::string& getCategory() const { return category; }
    virtual const FUID& getClassID() const { return classID; }
    virtual int32 getCardinality() const { return cardinality; }
    virtual std::u16string getVendor() const;
    virtual std::u16string getUrl() const;
    virtual std::u16string getEmail() const;
    // The application bundle's file name.
    virtual std::u16string getFileName() const;
    // The application folder with the bundle's file name appended.
    virtual const FNPath* getPath() const;
    // The created instance, one reference for the caller, or null.
    virtual FUnknown* createInstance(FUnknown* context);
    // The base ignores the flag and creates with a null context.
    virtual FUnknown* createObject(bool wrapped);

    // The name as UTF-8 (kept with the name).
    const char* getName8() const { return name8.c_str(); }
    void setName16(const std::u16string& text);

    uint32 classFlags;
    std::string subCategories;
    std::u16string version;
    std::u16string sdkVersion;
    CreateFunction createFunction;
    int32 cardinality;
    std::string category;
    FUID classID;
    int32 active;

protected:
    void copyTo(FComponentDescription& copy) const;

private:
    std::u16string name;
    std::string name8;
};

class FCompiledInComponentDescription : public FComponentDescription {
    CMCLASS(FCompiledInComponentDescription, FComponentDescription)

public:
    typedef FUnknown* (*ObjectFunction)(void* argument);

    FCompiledInComponentDescription() = default;
    ~FCompiledInComponentDescription() override = default;
    CmObject* clone() const override;
    static FObject* create();

    // The object in a holder (CmDelegatingUnknown, no owner); the context is
    // not used and the active flag is left alone.
    FUnknown* createInstance(FUnknown* context) override;
    // Wrapped: as createInstance; otherwise the object itself.
    FUnknown* createObject(bool wrapped) override;

    ObjectFunction objectFunction = nullptr;
    void* argument = nullptr;
};

class FPluginComponent : public FComponentDescription {
    CMCLASS(FPluginComponent, FComponentDescription)

public:
    FPluginComponent();
    ~FPluginComponent() override;
    CmObject* clone() const override;
    static FObject* create();

    // Filled from a class record of the module (infoPath: a UTF-16 path
    // text or null).
    void fill(FModule* module, const ModuleClassRecordWide& record, const char16* infoPathText);

    std::u16string getVendor() const override { return vendor; }
    std::u16string getUrl() const override { return url; }
    std::u16string getEmail() const override { return email; }
    std::u16string getFileName() const override;
    const FNPath* getPath() const override;
    // Through the module's factory, in a holder that keeps the module in
    // use, passed through the plug-in wrappers.
    FUnknown* createInstance(FUnknown* context) override;
    // Wrapped: a holder, no wrapper applied. Plain: the instance itself,
    // listed and counted as a use of the module until releaseInstance.
    FUnknown* createObject(bool wrapped) override;

    // Takes the plain instance out of the list; false when not listed.
    bool removeInstance(FUnknown* identity);
    int32 countInstances() const { return static_cast<int32>(instances.size()); }

    FModule* module;
    FNPath* infoPath;
    std::u16string vendor;
    std::u16string url;
    std::u16string email;

private:
    // The factory's new instance of the class (one reference), or null.
    FUnknown* makeObject();

    std::vector<FUnknown*> instances;
};

class FPluginWrapper : public CmObject {
    CMCLASS(FPluginWrapper, CmObject)

public:
    typedef FUnknown* (*WrapFunction)(FUnknown* instance, FComponentDescription* description);

    FPluginWrapper() = default;
    CmObject* clone() const override;
    static FObject* create();

    static bool registerForInterface(const FUID& interfaceID, WrapFunction function);
    static bool registerForCategory(const char* category, WrapFunction function);
    // Empties the list (used at shut-down and by tests).
    static void removeAll();
    // The first entry of an interface the object answers wraps a holder of
    // it; null when none applies.
    static FUnknown* wrapObject(FUnknown* object);
    // The wrappers in registration order.
    static std::vector<FPluginWrapper*>& list();

    std::string category;
    FUID interfaceID;
    WrapFunction wrapFunction = nullptr;
};

}  // namespace Kestrovan
