// CmUID: a unique ID that is also an object, so that IDs live in the object
// containers and persist. Its text form is the 32 upper-case hexadecimal
// digits of FUID; the binary form is that text as an 8-bit stream string, the
// attribute form the text as a 16-bit string under "GUID".
#pragma once

#include "base/fuid.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class String;

class CmUID : public CmObject, public FUID {
    CMCLASS(CmUID, CmObject)

public:
    // The zero ID.
    CmUID() = default;
    // 16 raw bytes; null gives the zero ID.
    explicit CmUID(const void* bytes) : FUID(bytes) {}
    explicit CmUID(const FUID& id) : FUID(id) {}
    CmUID(const CmUID& other) : CmObject(), FUID(other) {}
    CmUID(uint32 word1, uint32 word2, uint32 word3, uint32 word4)
        : FUID(word1, word2, word3, word4) {}

    // The 32 digits into buffer (at least 33 bytes), zero-terminated.
    void toText(char* buffer) const;
    // The 32 digits as 8-bit text; answers the string.
    String& toString(String& result) const;
    // The tolerant reader: two digits per byte from the start of the text (at
    // most 32 digits); a character that is no hexadecimal digit counts as 0,
    // bytes past the text keep their value. Always true.
    bool fromText(const char* text);

    // Another CmUID with the same 16 bytes.
    bool isEqual(const CmObject* other) const override;

    // The text as an 8-bit stream string; each answers the stream's result
    // (load leaves the ID as it was when the read fails).
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    // The text as 16-bit string under "GUID"; loading takes exactly 32 digits
    // and otherwise answers false with the ID unchanged.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    CmUID* clone() const override;
    static FObject* create();
};

}  // namespace Kestrovan
