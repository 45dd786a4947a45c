// FObject: the common implementation of FUnknown and IDependent. Atomic
// reference counting with self-destruction, class-name tests, change reports
// through the global update handler and the process-wide singleton list.
#pragma once

#include <cstring>

#include "base/funknown.h"

namespace Kestrovan {

class IUpdateHandler;

// Full-barrier atomic additions on reference counts; each answers the value
// before the change.
int32 atomicAdd(int32& value, int32 amount);
int32 atomicIncrement(int32& value);
int32 atomicDecrement(int32& value);

// Declares a class's name and its class-name tests: true for its own name and,
// with the bases flag, whatever its direct base answers.
#define FCLASS(ClassName, BaseClass)                              \
public:                                                           \
    static constexpr const char* kClassName = #ClassName;         \
    const char* getClassName() const override {                   \
        return kClassName;                                        \
    }                                                             \
    bool isExactClass(const char* name) const override {          \
        return isOfClass(name, false);                            \
    }                                                             \
    bool isOfClass(const char* name, bool bases) const override { \
        if (!name)                                                \
            return false;                                         \
        if (std::strcmp(name, #ClassName) == 0)                   \
            return true;                                          \
        return bases && BaseClass::isOfClass(name, true);         \
    }

class FObject : public IDependent {
public:
    // FObject's own interface ID: a fresh random UUID in every run of the
    // program, so it is never stored or sent. It serves to find the FObject
    // behind an arbitrary interface pointer.
    static const FUID iid;
    static constexpr const char* kClassName = "FObject";

    FObject();
    virtual ~FObject();

    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;

    // FUnknown
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override;
    int32 dropReference() override;

    // IDependent: the default does nothing.
    void dependencyChanged(FUnknown* changed, int32 message) override;

    virtual const char* getClassName() const;
    virtual bool isExactClass(const char* name) const;
    virtual bool isOfClass(const char* name, bool bases) const;

    // Reports a change now (to the dependents through the update handler, or
    // straight to changeDelivered when there is none).
    virtual void signalChange(int32 message);
    // Reports a change to be delivered later.
    virtual void deferChange(int32 message);
    // Called once a change has reached all dependents.
    virtual void changeDelivered();

    void attachDependent(IDependent* dependent);
    void detachDependent(IDependent* dependent);

    int32 getReferenceCount() const;

    // The singleton list: cells are global pointers, released at exit in
    // registration order.
    static void registerSingleton(FObject** cell);
    static void releaseSingletons();
    static bool isTerminating();

    // The global update handler, null until an UpdateHandler exists.
    static IUpdateHandler* getUpdateHandler();
    static void setUpdateHandler(IUpdateHandler* handler);

    // The FObject behind an interface pointer (one reference added), or null.
    static FObject* unknownToObject(FUnknown* unknown);

protected:
    int32 refCount;
};

}  // namespace Kestrovan
