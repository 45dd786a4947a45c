// UStdDataPackage: the standard data package, which the program fills
// itself: copying and dragging start by putting an object into a new one.
#pragma once

#include "containers/cmarray.h"
#include "gui/values/idatasource.h"

namespace Kestrovan {

class UStdDataPackage : public CmObject, public IDataPackage {
public:
    UStdDataPackage();
    ~UStdDataPackage() override;
    UStdDataPackage(const UStdDataPackage&) = delete;
    UStdDataPackage& operator=(const UStdDataPackage&) = delete;

    // A new, empty package; its one reference is the caller's.
    static IDataPackage* create();

    // IDataSource and IDataPackage with their references, else as the
    // object.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    // Not copied: a package is filled once by its maker.
    CmObject* clone() const override { return nullptr; }

    bool hasObjects() override { return objects.getCount() > 0; }
    int32 countObjects() override { return objects.getCount(); }
    FUnknown* getObject(int32 index) override;
    bool hasText() override { return !text.isEmpty(); }
    bool getText(String& out) override;
    bool hasRTF() override { return !rtf.isEmpty(); }
    bool getRTF(String& out) override;
    bool hasPaths() override { return paths.getCount() > 0; }
    int32 countPaths() override { return paths.getCount(); }
    FPath* getPath(int32 index) override;
    bool hasBitmap() override { return bitmap != nullptr; }
    UBitmap* getBitmap() override { return bitmap; }

    // Only framework objects (CmObject) can be added; false for others.
    bool addObject(FUnknown* object) override;
    bool setText(const ConstString& newText) override;
    bool setRTF(const ConstString& newText) override;
    bool addPath(FPath* path) override;
    bool setBitmap(UBitmap* newBitmap) override;

private:
    CmArray objects;  // shares
    CmArray paths;    // owns
    String text;
    String rtf;
    UBitmap* bitmap = nullptr;
};

}  // namespace Kestrovan
