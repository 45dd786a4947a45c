// The transferable data of the clipboard and of drag and drop. A data
// source can hold, each optionally, a list of framework objects, a plain
// text, a rich text (RTF), a list of file paths and a bitmap, and answers
// which of them it has. A data package is a data source that its maker
// fills.
#pragma once

#include "base/fstring.h"
#include "base/funknown.h"

namespace Kestrovan {

class FPath;
class UBitmap;

class IDataSource : public FUnknown {
public:
    static const FUID iid;

    virtual bool hasObjects() = 0;
    virtual int32 countObjects() = 0;
    // No reference added; null outside the list.
    virtual FUnknown* getObject(int32 index) = 0;
    virtual bool hasText() = 0;
    // True when the text was delivered; the string is untouched otherwise.
    virtual bool getText(String& text) = 0;
    virtual bool hasRTF() = 0;
    virtual bool getRTF(String& text) = 0;
    virtual bool hasPaths() = 0;
    virtual int32 countPaths() = 0;
    // No reference added; null outside the list.
    virtual FPath* getPath(int32 index) = 0;
    virtual bool hasBitmap() = 0;
    // No reference added; null without one.
    virtual UBitmap* getBitmap() = 0;

protected:
    ~IDataSource() = default;
};

class IDataPackage : public IDataSource {
public:
    static const FUID iid;

    // Adds a reference to the object.
    virtual bool addObject(FUnknown* object) = 0;
    virtual bool setText(const ConstString& text) = 0;
    virtual bool setRTF(const ConstString& text) = 0;
    // Takes over the caller's reference to the path.
    virtual bool addPath(FPath* path) = 0;
    // Takes over the caller's reference to the bitmap.
    virtual bool setBitmap(UBitmap* bitmap) = 0;

protected:
    ~IDataPackage() = default;
};

}  // namespace Kestrovan
