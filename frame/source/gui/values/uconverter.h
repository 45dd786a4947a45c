// The object converters and the process-wide registry that asks them.
// Objects cross between parts of the program, and to and from the
// platform, in forms the receiver may not know: a converter says whether it
// can turn an object into one of a named class ("CmString" for text,
// "FPath" for file paths, "UBitmap" for pictures, "CmObject" for any
// framework object) and does it. The registry asks its converters in the
// order they were added; the first that answers 0 decides.
//
// The same registry keeps the file filters, found by index, file type or
// name.
#pragma once

#include <string>
#include <vector>

#include "base/funknown.h"
#include "containers/cmobject.h"
#include "containers/ffiletype.h"
#include "containers/iptr.h"

namespace Kestrovan {

class IObjectConverter : public FUnknown {
public:
    static const FUID iid;

    // Answers of canConvert.
    enum Answer : int32 { kCanConvert = 0, kCannotConvert = 1, kStopAsking = 4 };

    // 0 when the converter can make an object of the class from the object;
    // 4 when it cannot and no other converter should be asked; any other
    // value when it cannot.
    virtual int32 canConvert(FUnknown* object, const char* targetClass) = 0;
    // A new object of the class (the caller's reference), or null.
    virtual FUnknown* convert(FUnknown* object, const char* targetClass) = 0;

protected:
    ~IObjectConverter() = default;
};

// A file filter: a file type and a name. What a filter does with files
// beyond that belongs to its users.
class UFileFilter : public CmObject {
    FCLASS(UFileFilter, CmObject)

public:
    UFileFilter(const FFileType& type, const char* name) : type(type), name(name ? name : "") {}
    const FFileType& getFileType() const { return type; }
    const char* getName() const { return name.c_str(); }
    CmObject* clone() const override { return new UFileFilter(type, name.c_str()); }

private:
    FFileType type;
    std::string name;
};

class Converter : public CmObject {
    FCLASS(Converter, CmObject)

public:
    Converter() = default;
    ~Converter() override = default;
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The process's registry: made during static initialisation, released
    // at exit.
    static Converter* instance();

    // Takes over the caller's reference; null is ignored.
    void addConverter(IObjectConverter* converter);
    int32 countConverters() const { return int32(converters.size()); }

    // True at the first converter answering 0, false at the first answering
    // 4 or when none does.
    bool canConvert(FUnknown* object, const char* targetClass);
    // The first converter answering 0 converts (its answer, perhaps null, is
    // the result); an answer of 4 does not end the search. The caller's
    // reference, or null.
    FUnknown* convert(FUnknown* object, const char* targetClass);

    // The converters, then the object's own class.
    bool canConvertToString(FUnknown* object) { return canConvertTo(object, "CmString"); }
    bool canConvertToPath(FUnknown* object) { return canConvertTo(object, "FPath"); }
    bool canConvertToBitmap(FUnknown* object) { return canConvertTo(object, "UBitmap"); }
    // The first converter answering 0 converts; when it gives nothing (or
    // none answers 0) an object of the class itself is the answer. The
    // caller's reference, or null.
    FUnknown* convertToString(FUnknown* object) { return convertTo(object, "CmString"); }
    FUnknown* convertToPath(FUnknown* object) { return convertTo(object, "FPath"); }
    FUnknown* convertToBitmap(FUnknown* object) { return convertTo(object, "UBitmap"); }
    bool canConvertTo(FUnknown* object, const char* targetClass);
    FUnknown* convertTo(FUnknown* object, const char* targetClass);

    // File filters. addFileFilter takes over the caller's reference; null
    // is ignored.
    void addFileFilter(UFileFilter* filter);
    UFileFilter* getFileFilter(int32 index) const;
    UFileFilter* findFileFilter(const FFileType& type) const;
    UFileFilter* findFileFilterByName(const char* name) const;

    // A new registry with the same converters and filters (references
    // added).
    CmObject* clone() const override;

private:
    std::vector<IPtr<IObjectConverter>> converters;
    std::vector<IPtr<UFileFilter>> filters;
};

// The object's framework part when it is of the class (with bases), no
// reference added; null otherwise.
FObject* objectOfClass(FUnknown* object, const char* className);

}  // namespace Kestrovan
