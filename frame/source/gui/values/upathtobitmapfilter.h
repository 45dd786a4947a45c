// ObjectConverter: the base of converters that are framework objects (one
// reference count for both faces). PPathToUDIBitmapFilter turns a native
// file path into a bitmap read from the file, for any part of the program
// that asks the converter registry for a "UBitmap" (a drop, for one); it is
// registered at start-up.
#pragma once

#include "gui/values/uconverter.h"

namespace Kestrovan {

class FNPath;

class ObjectConverter : public CmObject, public IObjectConverter {
    FCLASS(ObjectConverter, CmObject)

public:
    // IObjectConverter answers with this object (one reference added);
    // every other interface is FObject's.
    int32 getInterface(const FUID& id, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
};

class PPathToUDIBitmapFilter : public ObjectConverter {
    FCLASS(PPathToUDIBitmapFilter, ObjectConverter)

public:
    // 0 for "UDIBitmap", "UBitmap" or "CmObject" from an FNPath whose file
    // isSupportedImagePath accepts; 1 otherwise.
    int32 canConvert(FUnknown* object, const char* targetClass) override;
    // A new UDIBitmap read from the path (32 bits; the caller's reference),
    // or null.
    FUnknown* convert(FUnknown* object, const char* targetClass) override;

    // A "jpg" path (any case) is given the type registered for "jpeg"
    // first; "psd" (exactly) is refused; otherwise a path is accepted when a
    // graphic file handler is registered for its type.
    static bool isSupportedImagePath(FNPath* path);
};

}  // namespace Kestrovan
