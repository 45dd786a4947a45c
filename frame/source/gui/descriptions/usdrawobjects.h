// The script objects through which a description script draws: "port"
// (class "Port") draws into the view a script runs for, "view" (class
// "View") reads and renames it, and the classes "Bitmap" and "Rect" hold
// pixels and rectangles. Each answers what it overrides; the rest the
// script-object base refuses (1).
#pragma once

#include "components/fscriptbinding.h"
#include "components/fscriptrecords.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UBitmap;
class UDrawPort;
class UView;

// A script object of a class with a record: its name is the record's.
class USObject : public FScriptObject {
    FCLASS(USObject, FScriptObject)

public:
    const MetaClass* getMetaClass() const override { return nullptr; }
    CmObject* clone() const override { return nullptr; }
    const char* getName() override;
    // The interface the engine receives for a new object: the creation
    // reference passes with it.
    IScriptObject* scriptInterface() { return this; }
};

// Fills a result with an object: the object itself, flagged owned when the
// result carries its creation reference.
void setScriptObjectResult(VariantValue* result, USObject* object, bool owned);

class USDrawDevice : public USObject {
    FCLASS(USDrawDevice, USObject)

public:
    static const ScriptClassInfo classInfo;
    static IScriptObject* create(ScriptArgs* arguments);

    const ScriptClassInfo* getClassInfo() override { return &classInfo; }
    int32 invokeMethod(int32 method, void* arguments, VariantValue* result) override;

    UDrawPort* getPort() const { return port; }
    // Takes over the port's creation reference; the previous port's
    // reference is dropped.
    void bind(UDrawPort* newPort);

private:
    UDrawPort* port = nullptr;
};

class USView : public USObject {
    FCLASS(USView, USObject)

public:
    static const ScriptClassInfo classInfo;
    static IScriptObject* create(ScriptArgs* arguments);

    const ScriptClassInfo* getClassInfo() override { return &classInfo; }
    int32 setProperty(uint32 id, const VariantValue* value) override;
    int32 getProperty(uint32 id, VariantValue* value) override;

    UView* getView() const { return view; }
    void bind(UView* newView) { view = newView; }  // no reference

private:
    UView* view = nullptr;
};

class USBitmap : public USObject {
    FCLASS(USBitmap, USObject)

public:
    static const ScriptClassInfo classInfo;
    // From the script's arguments width, height and depth.
    static IScriptObject* create(ScriptArgs* arguments);

    // Adds a reference to the bitmap.
    explicit USBitmap(UBitmap* bitmap);
    ~USBitmap() override;

    const ScriptClassInfo* getClassInfo() override { return &classInfo; }
    int32 getProperty(uint32 id, VariantValue* value) override;
    int32 invokeMethod(int32 method, void* arguments, VariantValue* result) override;

    UBitmap* getBitmap() const { return bitmap; }

private:
    UBitmap* bitmap;
};

class USRect : public USObject {
    FCLASS(USRect, USObject)

public:
    static const ScriptClassInfo classInfo;
    // Two arguments: (0, 0, width, height); four: the sides; else empty.
    static IScriptObject* create(ScriptArgs* arguments);

    explicit USRect(const URect& rect = URect()) : rect(rect) {}

    const ScriptClassInfo* getClassInfo() override { return &classInfo; }
    int32 setProperty(uint32 id, const VariantValue* value) override;
    int32 getProperty(uint32 id, VariantValue* value) override;
    int32 invokeMethod(int32 method, void* arguments, VariantValue* result) override;

    const URect& getRect() const { return rect; }

private:
    URect rect;
};

}  // namespace Kestrovan
