// FFileType: what kind of file something is. A display name, a classic
// four-character type code, the short (DOS) and Unix file-name extensions and
// up to two MIME types. Every path and every stream carries one by value.
//
// The owners of file formats define their types as static objects; some
// register them in the global list, through which a type is found again by
// its extension, and some add a detector that recognises their format from
// the first bytes of a file.
#pragma once

#include <vector>

#include "containers/cmobject.h"
#include "containers/cmstring.h"

namespace Kestrovan {

class FStream;

class FFileType : public CmObject {
    CMCLASS(FFileType, CmObject)

public:
    // Recognises a format from the first bytes of a file (at most 1024) and
    // their number; answers its type, or null.
    typedef FFileType* (*Detector)(uint8* bytes, int32 size);

    // The empty type.
    FFileType();
    // Each text may be null, which leaves the field empty. The type code is
    // made of the first four characters of macType, one byte each, the first
    // in the most significant byte (a shorter text leaves the low bytes 0).
    // The four type texts are lower-cased; the name is kept as given.
    FFileType(const char* name, const char* macType, const char* dosType = nullptr,
              const char* unixType = nullptr, const char* mimeType = nullptr,
              const char* mimeType2 = nullptr);
    explicit FFileType(uint32 macType);
    FFileType(const FFileType& other);
    FFileType& operator=(const FFileType& other);

    // The type code of a text, as the constructor makes it.
    static uint32 macTypeFromText(const char* text);

    const String& getName() const { return name; }
    void setName(const ConstString& text);
    uint32 getMacType() const { return macType; }
    void setMacType(uint32 type) { macType = type; }
    // The DOS type.
    const String& getExtension() const { return dosType; }
    const String& getUnixType() const { return unixType; }
    const String& getMimeType() const { return mimeType; }
    const String& getMimeType2() const { return mimeType2; }
    // The setters of the type texts lower-case them.
    void setDosType(const ConstString& text);
    void setUnixType(const ConstString& text);
    void setMimeTypes(const ConstString& first, const ConstString& second);

    // Type code 0 and all five texts empty.
    void clear();
    // A DOS, Unix or (first) MIME type, or a type code.
    bool isDefined() const;
    // True as soon as one of these is set in both types and equal: the DOS
    // types, the type codes, the Unix types, the MIME types, the second MIME
    // types, or one type's MIME type and the other's second MIME type. Names
    // never take part.
    bool matches(const FFileType& other) const;

    // Another FFileType that matches.
    bool isEqual(const CmObject* other) const override;
    FFileType* clone() const override;

    // Binary form: the type code as int32, then the DOS type, the Unix type
    // and the name as stream strings. Both answer whether the stream took or
    // gave every field; a failed stream also shows in the archive's error.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // Attribute form: "MacType" (an integer, when not 0), "DosType",
    // "UnixType" and "Name" (texts, when not empty). Loading takes the values
    // as stored; a key that is missing or of another kind leaves its field.
    // Neither form carries the MIME types.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    static constexpr const char* kMacTypeKey = "MacType";
    static constexpr const char* kDosTypeKey = "DosType";
    static constexpr const char* kUnixTypeKey = "UnixType";
    static constexpr const char* kNameKey = "Name";

    // The global lists. Registration appends (no duplicate check); nothing
    // owns the types, which are static objects of their owners.
    static void registerType(FFileType* type);
    static void addDetector(Detector detector);
    // The detectors in the order added.
    static std::vector<Detector> getDetectors();
    static int32 countRegisteredTypes();
    // The first registered type that matches a type made of the text
    // (lower-cased) as DOS, Unix and MIME type; null when none does.
    static FFileType* findByExtension(const char16* extension);
    // Reads up to 1024 bytes from the stream's position (which is not
    // restored) and answers the first type a detector recognises in them;
    // null when none does or nothing could be read.
    static FFileType* detectFromStream(FStream* stream);

    static FObject* create();

protected:
    uint32 macType;
    FString dosType;
    FString unixType;
    FString mimeType;
    FString mimeType2;
    FString name;
};

}  // namespace Kestrovan
